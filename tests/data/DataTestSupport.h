// Helpers of the data-set tests: data files in a temporary folder, and the
// normalised form of an utterance as the Think pipeline hands it over.
#pragma once

#include <string>
#include <vector>

#include "Utils/TextUtils.h"
#include "support/TestSupport.h"

namespace kiv::test {

class DataFiles {
 public:
  // Writes UTF-8 lines as a code page 932 data file; returns its path.
  std::u16string Write(const std::string& name, const std::vector<std::string>& lines) {
    FDir.WriteLines(name, lines);
    return FDir.File(name);
  }
  std::u16string Path(const std::string& name) const { return FDir.File(name); }
  const TempDir& Dir() const { return FDir; }

 private:
  TempDir FDir;
};

// The utterance as a data set receives it.
inline std::u16string Said(const std::string& utf8) { return NormalizeText(U(utf8)); }

}  // namespace kiv::test
