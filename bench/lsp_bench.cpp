// The language server from an edit to its diagnostics: one didChange of a
// data file of a character of 300 and of 10,000 entries, handled until every
// file of the character has its diagnostics published (targets: under 100 ms
// and under 1 s). The server keeps what the last check asked of the
// patterns' automata, so an edit costs what it changes; the first check of
// a session, when a file is opened, has nothing to go on (OpenToDiagnostics,
// no target).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BenchFolder.h"
#include "Server.h"
#include "Text.h"
#include "platform/CodePage.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A character of `entries` entries: B entries with patterns and tags in
// four files, a control file and a C file of remarks.
class Character {
 public:
  explicit Character(int entries) : FFolder("lsp-" + std::to_string(entries)) {
    FFolder.Write("c.chr",
                  "version\r\n210\r\nname\r\nbench\r\nfolder\r\ndata\r\ndata01\r\nc0.txt\r\n"
                  "datab2\r\nb0.txt,b1.txt,b2.txt,b3.txt\r\ndatac2\r\nc.txt\r\n");
    const int perFile = entries / 6;
    FFolder.Write("data/c0.txt", Lines(perFile, u"{EQ{TURN}|%}", u"はじめまして{COUNT50++}"));
    for (int f = 0; f < 4; ++f) {
      FFolder.Write(
          "data/b" + std::to_string(f) + ".txt",
          Lines(perFile, u"ことば%|ｗｏｒｄ%$", u"{MEMO50:%}{CHOICEはい|いいえ}、{MEMO50}です。"));
    }
    FFolder.Write("data/c.txt", Lines(entries - 5 * perFile, u"", u"ひとりごと%{COUNT50}"));
  }
  std::string Uri(const std::string& Relative) const {
    return "file://" + (FFolder.Path() / Relative).string();
  }
  // A file's text as the editor sends it: UTF-8.
  std::string Text(const std::string& Relative) const {
    std::ifstream in(FFolder.Path() / Relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return kiv::analysis::ToUtf8(kiv::platform::AnsiToUnicode(bytes.str()));
  }
  const fs::path& Path() const { return FFolder.Path(); }

 private:
  // Lines of "first,answer" ("answer" alone without a first field), "%"
  // replaced by the line's number; a {PRIOR} marker every 50 lines.
  static std::string Lines(int Count, std::u16string_view First, std::u16string_view Answer) {
    std::u16string text;
    for (int i = 0; i < Count; ++i) {
      if (i % 50 == 49) text += First.empty() ? u"{PRIOR}\r\n" : u"{PRIOR},-\r\n";
      std::u16string line = First.empty() ? std::u16string(Answer)
                                          : std::u16string(First) + u"," + std::u16string(Answer);
      std::u16string number;
      for (const char c : std::to_string(i)) number += static_cast<char16_t>(c);
      for (std::size_t at; (at = line.find(u'%')) != std::u16string::npos;)
        line.replace(at, 1, number);
      text += line + u"\r\n";
    }
    return kiv::platform::UnicodeToAnsi(text);
  }
  kiv::bench::TBenchFolder FFolder;
};

std::string Framed(const json& Message) { return Message.dump(); }

void Initialize(kiv::lsp::TServer& Server, const Character& Opened) {
  Server.Handle(Framed({{"jsonrpc", "2.0"},
                        {"id", 1},
                        {"method", "initialize"},
                        {"params", {{"rootUri", "file://" + Opened.Path().string()}}}}));
}

void Open(kiv::lsp::TServer& Server, const std::string& Uri, const std::string& Text) {
  Server.Handle(
      Framed({{"jsonrpc", "2.0"},
              {"method", "textDocument/didOpen"},
              {"params",
               {{"textDocument",
                 {{"uri", Uri}, {"languageId", "kiv-data"}, {"version", 1}, {"text", Text}}}}}}));
}

void EditToDiagnostics(benchmark::State& State) {
  const Character character(static_cast<int>(State.range(0)));
  std::ostringstream out;
  kiv::lsp::TServer server(out);
  Initialize(server, character);
  const std::string uri = character.Uri("data/b0.txt");
  const std::string text = character.Text("data/b0.txt");
  Open(server, uri, text);
  // Edits alternate between a broken and the original text.
  const std::string broken = "いぬ(,わん\r\n" + text;
  int version = 1;
  for (auto _ : State) {
    out.str("");
    ++version;
    server.Handle(Framed({{"jsonrpc", "2.0"},
                          {"method", "textDocument/didChange"},
                          {"params",
                           {{"textDocument", {{"uri", uri}, {"version", version}}},
                            {"contentChanges", {{{"text", version % 2 ? text : broken}}}}}}}));
    if (out.str().find("publishDiagnostics") == std::string::npos) {
      State.SkipWithError("no diagnostics published");
      break;
    }
  }
}
BENCHMARK(EditToDiagnostics)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);

void OpenToDiagnostics(benchmark::State& State) {
  const Character character(static_cast<int>(State.range(0)));
  const std::string uri = character.Uri("data/b0.txt");
  const std::string text = character.Text("data/b0.txt");
  for (auto _ : State) {
    std::ostringstream out;
    kiv::lsp::TServer server(out);
    Initialize(server, character);
    Open(server, uri, text);
    if (out.str().find("publishDiagnostics") == std::string::npos) {
      State.SkipWithError("no diagnostics published");
      break;
    }
  }
}
BENCHMARK(OpenToDiagnostics)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
