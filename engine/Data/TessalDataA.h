// Data set A: an entry is a candidate when its first pattern matches the
// character's last answer (FLastAnswer) and its second pattern the utterance.
// Lines: last-answer pattern, utterance pattern, answer.
//
// Answer searches as set B does (see TessalDataB.h), with one literal index
// for each of the two patterns. The entries whose last-answer pattern
// matches are found once for each value of FLastAnswer (it changes once per
// Think); Answer then walks the smaller of that list and the utterance's
// candidates. The result equals the plain walk (PlainAnswer), draw included.
#pragma once

#include <string>
#include <vector>

#include "Data/LiteralIndex.h"
#include "Data/MatcherCache.h"
#include "Data/PriorityGroups.h"
#include "Data/TessalData.h"
#include "pattern/Pattern.h"

namespace kiv {

struct TDatumA {
  pattern::TbmRExp LastPattern;   // prepared first field; "{PRIOR}" for a marker
  pattern::TbmRExp InputPattern;  // prepared second field
  std::u16string Answer;          // third field as written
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

  // The same answer found by searching every entry's patterns in order.
  std::u16string PlainAnswer(const std::u16string& Input);

  // FLastAnswer := NormalizeText(Text). Called by the Think pipeline at the
  // end of every Think with that call's raw answer (empty when none).
  void SetLastAnswer(const std::u16string& Text);

  std::u16string FLastAnswer;
  TDatumAArray FData;

 private:
  bool IsMarker(uint32_t Index) const;
  void EnsureIndex();
  void FindLastMatches();
  std::u16string Take(TAnswerList& List);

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
