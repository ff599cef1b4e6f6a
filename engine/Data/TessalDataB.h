// Data set B: an entry is a candidate when its pattern matches the utterance.
// Lines: pattern, answer.
//
// Answer asks only the entries that can match: a literal index over all
// patterns names them from one pass over the utterance, and each is then
// searched for real with a matcher compiled on first need (a bounded cache of
// recently used matchers, so memory stays small at any size). The candidates
// of the winning group, in entry order, are exactly those of the plain walk
// (one search per entry in order, kept with the tests as their reference),
// hence the same random draw.
//
// Prepare only marks the index out of date; it is rebuilt by the first
// Answer after a load, once for all the files loaded before it. A pattern
// that cannot be parsed never matches but counts in FAvailable.
#pragma once

#include <string>
#include <vector>

#include "Data/LiteralIndex.h"
#include "Data/MatcherCache.h"
#include "Data/PriorityGroups.h"
#include "Data/TessalData.h"

namespace kiv {

// The pattern is kept as its text; matchers are compiled on need, only for
// the candidates the index names (TMatcherCache).
struct TDatumB {
  std::u16string InputPattern;  // prepared first field; "{PRIOR}" for a marker
  std::u16string Answer;        // second field as written
  bool Used = false;
};
using TDatumBArray = std::vector<TDatumB>;

class TTessalDataB : public TTessalData {
 public:
  TTessalDataB(bool Once, TExpandTagsEvent ExpandTags);
  ~TTessalDataB() override;

  void Prepare() override;
  void LoadFromFile(const std::u16string& FileName) override;
  void Clear() override;
  std::u16string Answer(const std::u16string& Input) override;

  // Uses up entry Index as Answer does when it draws it and returns its
  // answer: the last step of the tests' reference walk.
  std::u16string TEST_Take(uint32_t Index) { return Take(FData[Index]); }

  // The entries in load order, for reading.
  const TDatumBArray& Data() const { return FData; }
  // Every entry unused again and the available count as the loads left it,
  // for a fuzzer that replays its inputs on one character.
  void PutBack();

 private:
  TDatumBArray FData;
  bool IsMarker(uint32_t Index) const;
  void EnsureIndex();

  TPriorityGroups FGroups;
  TLiteralIndex FIndex;
  TMatcherCache FMatchers;
  // FData.size() when the index and groups were built; kStale after a load.
  static constexpr size_t kStale = SIZE_MAX;
  size_t FIndexedSize = kStale;
  std::vector<uint32_t> FCandidates;  // scratch of Answer
};

}  // namespace kiv
