// Data set C: every entry is a candidate; the whole line is the answer.
//
// Every entry of the first group that still has an entry not yet used is a
// candidate, so Answer needs no walk: the set counts the unused entries of
// each group, finds the first group with any, and draws the entry with the
// draw the answer list makes (reseed, then a uniform integer below the
// count), taking the drawn one of that group's unused entries in order. The
// result equals the plain walk (every entry in order, kept with the tests as
// their reference) for the same seed.
//
// Prepare does nothing. Clear empties the
// entries as well as FAvailable, like the other kinds.
#pragma once

#include <string>
#include <vector>

#include "Data/PriorityGroups.h"
#include "Data/TessalData.h"

namespace kiv {

struct TDatumC {
  std::u16string Answer;  // the line as written; "{PRIOR}" for a marker
  bool Used = false;
};
using TDatumCArray = std::vector<TDatumC>;

class TTessalDataC : public TTessalData {
 public:
  TTessalDataC(bool Once, TExpandTagsEvent ExpandTags);
  ~TTessalDataC() override;

  void Prepare() override;
  void LoadFromFile(const std::u16string& FileName) override;
  void Clear() override;
  std::u16string Answer(const std::u16string& Input) override;

  // Uses up entry Index as Answer does when it draws it and returns its
  // answer: the last step of the tests' reference walk.
  std::u16string TEST_Take(uint32_t Index);

  // The entries in load order, for reading.
  const TDatumCArray& Data() const { return FData; }
  // Every entry unused again and the available count as the loads left it,
  // for a fuzzer that replays its inputs on one character.
  void PutBack();

 private:
  TDatumCArray FData;
  void EnsureCounts();
  uint32_t NthUnused(uint32_t Group, uint32_t N) const;
  std::u16string Take(uint32_t Index, uint32_t Group);

  // Counted from FData after a Clear, whenever a load changed its size and
  // after PutBack.
  TPriorityGroups FGroups;
  std::vector<uint32_t> FUnused;  // per group: entries not used
  uint32_t FFirstOpen = 0;        // no group before it has an unused entry
  size_t FCountedSize = 0;
};

}  // namespace kiv
