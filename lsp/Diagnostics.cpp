// kiv check for the editor; see Diagnostics.h.
#include "Diagnostics.h"

#include <set>
#include <vector>

#include "Check.h"
#include "Features.h"
#include "Text.h"

namespace kiv::lsp {

using nlohmann::json;

namespace {

// Keeps a copy of each finding in the order reported. CheckCharacters later takes pointers into
// Found, so nothing may be added once it has begun grouping them.
class TCollector : public kiv::TDiagnosticsSink {
 public:
  void Report(const kiv::TDiagnostic& Diagnostic) override { Found.push_back(Diagnostic); }
  std::vector<kiv::TDiagnostic> Found;
};

// The protocol's DiagnosticSeverity.
int SeverityOf(kiv::TSeverity Severity) {
  switch (Severity) {
    case kiv::TSeverity::Error:
      return 1;
    case kiv::TSeverity::Warning:
      return 2;
    case kiv::TSeverity::Info:
      break;
  }
  return 3;
}

json Diagnostic(const json& Range, kiv::TSeverity Severity, const std::u16string& Message) {
  return {{"range", Range},
          {"severity", SeverityOf(Severity)},
          {"source", "kiv"},
          {"message", kiv::analysis::ToUtf8(Message)}};
}

// One file's findings: the whole line the checker names.
void AddFindings(const TWorkspace& Workspace, const std::u16string& Path,
                 const std::vector<const kiv::TDiagnostic*>& Findings, json& Out) {
  const TLines lines = Workspace.Lines(Path);
  for (const kiv::TDiagnostic* finding : Findings) {
    // The checker counts lines from 1 and the protocol from 0: 12 becomes 11. A finding with no
    // line (0 or less) goes to the first line.
    const int line = finding->Line > 0 ? finding->Line - 1 : 0;
    // A finding can name a line beyond the text held here. It then gets an empty range at column 0
    // instead of reading past the end.
    const int end = line < static_cast<int>(lines.size())
                        ? static_cast<int>(lines[static_cast<std::size_t>(line)].size())
                        : 0;
    Out.push_back(Diagnostic(LineRange(line, 0, end), finding->Severity, finding->Message));
  }
}

}  // namespace

json UnstorableDiagnostics(const TWorkspace& Workspace, const std::u16string& Path) {
  json out = json::array();
  const TLines lines = Workspace.Lines(Path);
  for (const auto& [line, column] : Workspace.Unstorable(Path)) {
    // The pairs are used as indexes without a bounds check, so Unstorable and Lines must describe
    // the same text.
    const char16_t unit = lines[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)];
    static const char* const kHex = "0123456789ABCDEF";
    std::u16string code = u"U+";
    // Takes the 16-bit unit four bits at a time, highest first (shifts 12, 8, 4, 0), so there are
    // four digits with leading zeros: 0x00E9 gives "U+00E9".
    for (int shift = 12; shift >= 0; shift -= 4)
      code += static_cast<char16_t>(kHex[(unit >> shift) & 15]);
    out.push_back(Diagnostic(LineRange(line, column, column + 1), kiv::TSeverity::Error,
                             code + u" has no code page 932 (Shift-JIS) form: the file cannot "
                                    u"store it and would save it as \"?\""));
  }
  return out;
}

TDiagnosticsByUri CheckCharacters(const TWorkspace& Workspace,
                                  const std::vector<std::u16string>& Characters,
                                  TCheckMemos& Memos) {
  TDiagnosticsByUri out;
  std::set<std::pair<std::string, std::string>> seen;  // one finding once, however many characters
  for (const std::u16string& character : Characters) {
    TCollector collector;
    {
      // Lives only as long as this block, so the open texts stand in for the files during the
      // check and no longer.
      kiv::analysis::TOpenFilesScope scope(Workspace.OpenFiles());
      // The memo is created empty at a character's first check and kept by the caller. The
      // comparable path as key lets different spellings of one path share it.
      kiv::analysis::CheckCharacter(character, collector,
                                    {.Memo = &Memos[kiv::analysis::ComparablePath(character)]});
    }
    // Every file of the character, then the findings by file.
    std::map<std::string, std::u16string> files{
        {kiv::analysis::ComparablePath(character), character}};
    for (const TDataFile& file : Workspace.FilesOf(character).Data) {
      files.emplace(kiv::analysis::ComparablePath(file.Path), file.Path);
    }
    std::map<std::string, std::vector<const kiv::TDiagnostic*>> byFile;
    for (const kiv::TDiagnostic& finding : collector.Found) {
      const std::string key = kiv::analysis::ComparablePath(finding.File);
      // A finding may name a file that is not among the character's data files. It needs an entry
      // too, or the loop below would drop the finding. An existing entry keeps its first spelling
      // of the path.
      files.emplace(key, finding.File);
      const std::string text =
          std::to_string(finding.Line) + kiv::analysis::ToUtf8(finding.Message);
      // The set outlives the loop over characters, so a finding in a shared data file is listed
      // once. The pointer stays good because byFile ends with this pass, as does collector.
      if (seen.insert({key, text}).second) byFile[key].push_back(&finding);
    }
    for (const auto& [key, path] : files) {
      json& list = out[Workspace.UriOf(path)];
      // A null value means that no earlier character has reached this file. Unstorable characters
      // are added only then, so a file shared by two characters does not list them twice.
      if (list.is_null()) {
        list = json::array();
        if (Workspace.IsOpen(path)) {
          for (json& item : UnstorableDiagnostics(Workspace, path)) list.push_back(std::move(item));
        }
      }
      // For a file without findings, byFile[key] makes an empty vector, and the file keeps its
      // array, possibly empty.
      AddFindings(Workspace, path, byFile[key], list);
    }
  }
  return out;
}

}  // namespace kiv::lsp
