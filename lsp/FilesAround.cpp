// The files a variable may be used in, and ranges; see Features.h.
#include <set>

#include "Features.h"

namespace kiv::lsp {

// Order is kept: each character file is followed by its data files. Comparable paths decide what
// is a duplicate, so a data file shared by two characters appears once, in its first spelling.
std::vector<std::u16string> FilesAround(const TWorkspace& Workspace, const std::u16string& Path) {
  std::vector<std::u16string> files;
  std::set<std::string> seen;
  const auto add = [&](const std::u16string& File) {
    if (seen.insert(kiv::analysis::ComparablePath(File)).second) files.push_back(File);
  };
  for (const std::u16string& character : Workspace.CharactersOf(Path)) {
    add(character);
    for (const TDataFile& file : Workspace.FilesOf(character).Data) add(file.Path);
  }
  // Adds nothing when Path was already met above; for a file of no character it is the whole
  // result.
  add(Path);
  return files;
}

nlohmann::json LineRange(int Line, int Begin, int End) {
  return {{"start", {{"line", Line}, {"character", Begin}}},
          {"end", {{"line", Line}, {"character", End}}}};
}

}  // namespace kiv::lsp
