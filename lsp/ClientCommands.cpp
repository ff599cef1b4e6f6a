// The client's commands; see Commands.h.
#include "ClientCommands.h"

#include <vector>

#include "Check.h"
#include "Failure.h"
#include "Report.h"
#include "Text.h"
#include "Uri.h"
#include "VariablesFile.h"

namespace kiv::lsp {

using kiv::analysis::FromUtf8;
using kiv::analysis::TFailure;
using kiv::analysis::ToUtf8;
using nlohmann::json;

namespace {

// Remembers what a load reports, for the failure's message.
class TLoadErrors : public kiv::TDiagnosticsSink {
 public:
  void Report(const kiv::TDiagnostic& Diagnostic) override {
    // Each kept line starts with a line break, so Lines can be appended straight to an exception's
    // message: two errors add two lines below it, and no errors add nothing.
    if (Diagnostic.Severity == kiv::TSeverity::Error)
      Lines += "\n" + kiv::analysis::FormatDiagnostic(Diagnostic);
  }
  std::string Lines;
};

// Counts as kiv check does (info lines are not counted) and keeps its lines.
class TCounter : public kiv::TDiagnosticsSink {
 public:
  void Report(const kiv::TDiagnostic& Diagnostic) override {
    FCount.Report(Diagnostic);
    Lines.push_back(kiv::analysis::FormatDiagnostic(Diagnostic));
  }
  int Errors() const { return FCount.Errors(); }
  int Warnings() const { return FCount.Warnings(); }
  std::vector<std::string> Lines;

 private:
  kiv::analysis::TReportPrinter FCount{nullptr};
};

// Index counts from 0 but the message counts from 1, so a missing script at index 1 reports
// "argument 2 must be a text". The size test must come before the indexing, since a const json
// array may not be read past its end.
std::string Argument(const json& Arguments, std::size_t Index) {
  if (!Arguments.is_array() || Arguments.size() <= Index || !Arguments[Index].is_string()) {
    throw TFailure("argument " + std::to_string(Index + 1) + " must be a text");
  }
  return Arguments[Index].get<std::string>();
}

}  // namespace

std::u16string TCommands::CharacterOf(const json& Arguments) const {
  const std::string uri = Argument(Arguments, 0);
  const auto path = PathOfUri(uri);
  if (!path) throw TFailure("not a file URI: " + uri);
  const std::vector<std::u16string> characters = FWorkspace.CharactersOf(*path);
  if (characters.empty()) throw TFailure("no character file (*.chr) names " + ToUtf8(*path));
  return characters.front();
}

json TCommands::Run(const std::string& Command, const json& Arguments) {
  if (Command == "kiv.files") return Files(Arguments);
  if (Command == "kiv.check") return Check(CharacterOf(Arguments));
  if (Command == "kiv.expand") {
    // Character and script are both resolved before the guard exists, so a bad argument throws
    // before the variables file is involved.
    const std::u16string character = CharacterOf(Arguments);
    const std::u16string script = FromUtf8(Argument(Arguments, 1));
    kiv::analysis::TTalkSettings settings;
    settings.KeepRemnants = true;
    TLoadErrors errors;
    // Declared before the session, the guard is destroyed after it, so its lifetime also covers
    // whatever the session does while being destroyed. Moving it into the try block after the
    // session would reverse that.
    kiv::analysis::TVariablesFileGuard guard(character);
    try {
      kiv::analysis::TSession session(character, settings, &errors);
      return ToUtf8(session.Expand(script));
    } catch (const TFailure& e) {
      throw TFailure(e.what() + errors.Lines);
    }
  }
  if (Command == "kiv.talk") return Talk(CharacterOf(Arguments), FromUtf8(Argument(Arguments, 1)));
  if (Command == "kiv.reload") {
    const std::u16string character = CharacterOf(Arguments);
    // Dropping the entry makes SessionOf build a new session. The old conversation is gone even if
    // that load then throws.
    FSessions.erase(kiv::analysis::ComparablePath(character));
    return ToUtf8(SessionOf(character).Name());
  }
  return nullptr;
}

json TCommands::Files(const json& Arguments) const {
  json uris = json::array();
  const std::string uri = Argument(Arguments, 0);
  const auto path = PathOfUri(uri);
  // Unlike CharacterOf, a URI that is not a file gives an empty array here; a missing or non-text
  // argument still throws.
  if (!path) return uris;
  // The list is built character by character without removing duplicates: two characters with
  // three data files each give 2 * (1 + 3) = 8 URIs, a shared file appearing under both.
  for (const std::u16string& character : FWorkspace.CharactersOf(*path)) {
    const TCharacterFiles files = FWorkspace.FilesOf(character);
    uris.push_back(FWorkspace.UriOf(character));
    for (const TDataFile& file : files.Data) uris.push_back(FWorkspace.UriOf(file.Path));
  }
  return uris;
}

json TCommands::Check(const std::u16string& Character) {
  TCounter counter;
  bool loaded = false;
  {
    // The inner block limits the open-files scope to the check itself; it has ended before the
    // result is built.
    kiv::analysis::TOpenFilesScope scope(FWorkspace.OpenFiles());
    // The memo is created on a character's first check and, as FMemos outlives this call, is
    // handed in again on later ones.
    loaded = kiv::analysis::CheckCharacter(
                 Character, counter, {.Memo = &FMemos[kiv::analysis::ComparablePath(Character)]})
                 .Loaded;
  }
  return {{"errors", counter.Errors()},
          {"warnings", counter.Warnings()},
          {"loaded", loaded},
          {"lines", counter.Lines}};
}

kiv::analysis::TSession& TCommands::SessionOf(const std::u16string& Character) {
  // This is a reference to the map slot, created empty on first use. If construction throws, the
  // slot stays null and the next call tries the load again.
  std::unique_ptr<kiv::analysis::TSession>& session =
      FSessions[kiv::analysis::ComparablePath(Character)];
  if (!session) {
    TLoadErrors errors;
    try {
      session = std::make_unique<kiv::analysis::TSession>(Character, kiv::analysis::TTalkSettings(),
                                                          &errors);
    } catch (const TFailure& e) {
      throw TFailure(e.what() + errors.Lines);
    }
  }
  return *session;
}

json TCommands::Talk(const std::u16string& Character, const std::u16string& Said) {
  kiv::analysis::TSession& session = SessionOf(Character);
  const kiv::analysis::TTurnResult turn = session.Talk(Said);
  json trace = json::array();
  for (const std::u16string& line : session.Explain(turn)) trace.push_back(ToUtf8(line));
  return {{"character", ToUtf8(session.Name())},
          {"said", ToUtf8(turn.Said)},
          {"answer", ToUtf8(turn.Shown)},
          {"noAnswer", turn.NoAnswer()},
          {"trace", trace}};
}

}  // namespace kiv::lsp
