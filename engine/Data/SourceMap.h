// Where each entry of a data set was read: its file and line, for tools that
// tell an author which entry answered or what is wrong with it.
//
// Costs one 32-bit line number per entry plus one record per loaded file
// (the index of its first entry and its name); the answer paths never read
// it. Entries are added in load order, each file begun before its entries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

class TSourceMap {
 public:
  struct TSource {
    const std::u16string* File = nullptr;  // null for an entry not recorded
    uint32_t Line = 0;
  };

  void BeginFile(const std::u16string& FileName) {
    FFiles.push_back({static_cast<uint32_t>(FLines.size()), FileName});
  }
  void Add(uint32_t Line) { FLines.push_back(Line); }
  void Finish() { FLines.shrink_to_fit(); }
  void Clear() {
    FLines.clear();
    FFiles.clear();
  }

  TSource SourceOf(uint32_t Entry) const {
    if (Entry >= FLines.size()) return {};
    auto file = std::upper_bound(FFiles.begin(), FFiles.end(), Entry,
                                 [](uint32_t e, const TFile& f) { return e < f.First; });
    if (file == FFiles.begin()) return {};
    return {&std::prev(file)->Name, FLines[Entry]};
  }

 private:
  struct TFile {
    uint32_t First;
    std::u16string Name;
  };
  std::vector<uint32_t> FLines;
  std::vector<TFile> FFiles;
};

}  // namespace kiv
