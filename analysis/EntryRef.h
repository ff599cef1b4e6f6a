// One entry of a character's data sets, as the analyses name it: the set
// (a TDataSet) and the entry's index among the set's entries, markers
// included. A plain value: it stays meaningful only while the character
// that it was taken from stays loaded.
#pragma once

#include <cstdint>

namespace kiv::analysis {

struct TEntryRef {
  int Set = 0;         // a TDataSet
  uint32_t Entry = 0;  // index into the set's entries
};

}  // namespace kiv::analysis
