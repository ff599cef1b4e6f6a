// Data set A: an entry is a candidate when its first pattern matches the
// character's last answer (FLastAnswer) and its second pattern the utterance.
// Lines: last-answer pattern, utterance pattern, answer.
//
// Answer searches as set B does (see TessalDataB.h), with one literal index
// for each of the two patterns. The entries whose last-answer pattern
// matches are found once for each value of FLastAnswer (it changes once per
// Think); Answer then walks the smaller of that list and the utterance's
// candidates. The result equals the plain walk (every entry's patterns
// searched in order, kept with the tests as their reference), draw included.
#pragma once

#include <string>
#include <vector>

#include "Data/LiteralIndex.h"
#include "Data/MatcherCache.h"
#include "Data/PriorityGroups.h"
#include "Data/TessalData.h"

namespace kiv {

// The patterns are kept as texts; the matchers are compiled on need, only
// for the candidates the indexes name (TMatcherCache).
struct TDatumA {
  std::u16string LastPattern;   // prepared first field; "{PRIOR}" for a marker
  std::u16string InputPattern;  // prepared second field
  std::u16string Answer;        // third field as written
  bool Used = false;
};
using TDatumAArray = std::vector<TDatumA>;

class TTessalDataA : public TTessalData {
 public:
  TTessalDataA(bool Once, TExpandTagsEvent ExpandTags);
  ~TTessalDataA() override;

  void Prepare() override;
  void LoadFromFile(const std::u16string& FileName) override;
  void Clear() override;
  std::u16string Answer(const std::u16string& Input) override;

  // Uses up entry Index as Answer does when it draws it and returns its
  // answer: the last step of the tests' reference walk.
  std::u16string TEST_Take(uint32_t Index) { return Take(FData[Index]); }

  // FLastAnswer := NormalizeText(Text). Called by the Think pipeline at the
  // end of every Think with that call's raw answer (empty when none).
  void SetLastAnswer(const std::u16string& Text);
  // The character's last answer in normalised form, as the first patterns
  // are matched against it; empty before the first Think.
  const std::u16string& LastAnswer() const { return FLastAnswer; }
  // Test hook: FLastAnswer := Text as it is, without normalising, so that a
  // test can show the matches follow the stored value however it was set.
  void TEST_SetLastAnswerAsIs(const std::u16string& Text) { FLastAnswer = Text; }

  // The entries in load order, for reading.
  const TDatumAArray& Data() const { return FData; }
  // Every entry unused again, the available count as the loads left it and
  // no last answer, for a fuzzer that replays its inputs on one character.
  void PutBack();

 private:
  TDatumAArray FData;
  std::u16string FLastAnswer;
  bool IsMarker(uint32_t Index) const;
  void EnsureIndex();
  void FindLastMatches();

  TPriorityGroups FGroups;
  TLiteralIndex FLastIndex;
  TLiteralIndex FInputIndex;
  TMatcherCache FLastMatchers;
  TMatcherCache FInputMatchers;
  // FData.size() when the index and groups were built; kStale after a load.
  static constexpr size_t kStale = SIZE_MAX;
  size_t FIndexedSize = kStale;
  // The entries whose last-answer pattern matches FLastMatchesFor, ascending.
  std::vector<uint32_t> FLastMatches;
  std::u16string FLastMatchesFor;
  bool FLastMatchesValid = false;
  std::vector<uint32_t> FCandidates;  // scratch of Answer
};

}  // namespace kiv
