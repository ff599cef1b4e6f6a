// Go to definition and find references of variables; see Features.h.
#include "Features.h"
#include "Scan.h"

namespace kiv::lsp {

using nlohmann::json;

// Serves both requests: the name under the cursor is found first, then searched for in the files
// around Path. Names are normalised, so a cursor in {memo50} also finds {MEMO50}.
json VariableLocations(const TWorkspace& Workspace, const std::u16string& Path, int Line,
                       int Column, bool SetsOnly) {
  json locations = json::array();
  const TLines lines = Workspace.Lines(Path);
  if (Line < 0 || Line >= static_cast<int>(lines.size())) return locations;
  const auto name = VariableAt(lines[static_cast<std::size_t>(Line)], Column);
  if (!name) return locations;
  for (const std::u16string& file : FilesAround(Workspace, Path)) {
    const std::string uri = Workspace.UriOf(file);
    for (const TVariableUse& use : VariableUses(Workspace.Lines(file))) {
      if (use.Name != *name || (SetsOnly && !use.Sets)) continue;
      // The range covers the name without its brace: for "{MEMO50}" at the line's start, columns 1
      // to 7.
      locations.push_back(
          {{"uri", uri}, {"range", LineRange(use.Line, use.Span.Begin, use.Span.End)}});
    }
  }
  return locations;
}

}  // namespace kiv::lsp
