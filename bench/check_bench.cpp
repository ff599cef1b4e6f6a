// kiv check's analysis (CheckCharacter: load, lints, reachability,
// control conditions) on the bundled
// sample (target: under one second) and on a generated character of
// 10,000 A and B entries (target: under ten seconds on one core), and on
// generated characters of growing size, to show what it costs as a
// character grows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "BenchFolder.h"
#include "Check.h"
#include "Text.h"
#include "platform/CodePage.h"

namespace {

namespace fs = std::filesystem;
using kiv::analysis::FromUtf8;

class NullSink : public kiv::TDiagnosticsSink {
 public:
  void Report(const kiv::TDiagnostic&) override {}
};

// A character of Entries entries: half in the reusable set B (groups of 50,
// as a growing character keeps its specific entries before its general
// ones), a fifth in the once-only set B, the rest follow-ups in the two A
// sets on questions the B answers ask. Patterns are words of three kana,
// some with alternatives, digit wildcards or anchors, so that some entries
// are covered by earlier ones.
class GeneratedCharacter {
 public:
  explicit GeneratedCharacter(int Entries) : FFolder("check-" + std::to_string(Entries)) {
    std::mt19937 random(Entries);
    const std::u16string kana = u"あいうえおかきくけこさしすせそたちつてとなにぬねの";
    auto word = [&] {
      std::u16string w;
      for (int i = 0; i < 3; ++i) w += kana[random() % kana.size()];
      return kiv::analysis::ToUtf8(w);
    };
    auto pattern = [&]() -> std::string {
      switch (random() % 8) {
        case 0:
          return word() + "|" + word();
        case 1:
          return "^" + word() + "$";
        case 2:
          return word() + "#";
        default:
          return word();
      }
    };
    const int b2 = Entries / 2, b1 = Entries / 5, a = Entries - b2 - b1;
    std::string lines;
    for (int i = 0; i < b2; ++i) {
      if (i > 0 && i % 50 == 0) lines += "{PRIOR},-\r\n";
      lines += pattern() + ",質問" + std::to_string(i % 200) + "ですか？\r\n";
    }
    WriteCp932("data/b2.txt", lines);
    lines.clear();
    for (int i = 0; i < b1; ++i) lines += pattern() + ",ひとこと" + std::to_string(i) + "\r\n";
    WriteCp932("data/b1.txt", lines);
    for (const char* file : {"a1.txt", "a2.txt"}) {
      lines.clear();
      for (int i = 0; i < a / 2; ++i) {
        lines += "質問" + std::to_string(i % 200) + "で," + pattern() + ",なるほど\r\n";
      }
      WriteCp932(std::string("data/") + file, lines);
    }
    WriteCp932("c.chr",
               "version\r\n210\r\nname\r\nbench\r\nfolder\r\ndata\r\ndataa1\r\na1.txt\r\n"
               "dataa2\r\na2.txt\r\ndatab1\r\nb1.txt\r\ndatab2\r\nb2.txt\r\n");
  }
  std::u16string File() const { return FromUtf8((FFolder.Path() / "c.chr").string()); }

 private:
  void WriteCp932(const std::string& Relative, const std::string& Utf8) const {
    FFolder.Write(Relative, kiv::platform::UnicodeToAnsi(FromUtf8(Utf8)));
  }

  kiv::bench::TBenchFolder FFolder;
};

void Check(benchmark::State& state, const std::u16string& file) {
  NullSink sink;
  for (auto _ : state) {
    const auto result = kiv::analysis::CheckCharacter(file, sink);
    benchmark::DoNotOptimize(result.Reachability.Witnesses.size());
  }
}

void BM_CheckSample(benchmark::State& state) {
  // A copy, so that the source tree gets no variables file.
  const kiv::bench::TBenchFolder copy("check-sample");
  fs::copy(fs::path(KIV_SOURCE_DIR) / "samples" / "shiori", copy.Path(),
           fs::copy_options::recursive);
  Check(state, FromUtf8((copy.Path() / "shiori.chr").string()));
}
BENCHMARK(BM_CheckSample)->Unit(benchmark::kMillisecond);

void BM_CheckGenerated(benchmark::State& state) {
  const GeneratedCharacter character(static_cast<int>(state.range(0)));
  Check(state, character.File());
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CheckGenerated)
    ->Arg(1'000)
    ->Arg(3'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
