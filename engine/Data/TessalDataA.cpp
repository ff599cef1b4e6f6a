// Data set A; see TessalDataA.h.
#include "Data/TessalDataA.h"

#include <algorithm>
#include <utility>

#include "Data/DataFile.h"
#include "Data/GroupWalk.h"
#include "Utils/TextUtils.h"

namespace kiv {

TTessalDataA::TTessalDataA(bool Once, TExpandTagsEvent ExpandTags)
    : TTessalData(Once, std::move(ExpandTags)) {}

TTessalDataA::~TTessalDataA() = default;

void TTessalDataA::Prepare() {
  // Both the index and the list worked out from it are dropped here; the next Answer rebuilds them
  // through EnsureIndex and FindLastMatches, in that order.
  FIndexedSize = kStale;
  FLastMatchesValid = false;
}

void TTessalDataA::LoadFromFile(const std::u16string& FileName) {
  static constexpr TFieldKind kKind{u"data set A", 3, 0b011,
                                    u"last-answer pattern, utterance pattern, answer"};
  LoadFieldEntries(FileName, FData, kKind,
                   [](std::u16string last, std::vector<std::u16string>& fields) {
                     return TDatumA{std::move(last), PrepareField(fields[1]), std::move(fields[2])};
                   });
}

void TTessalDataA::PutBack() {
  PutBackEntries(FData, [](const TDatumA& d) { return d.LastPattern == kPrior; });
  SetLastAnswer(u"");
}

void TTessalDataA::Clear() {
  TTessalData::Clear();
  FData.clear();
  FGroups.Clear();
  FLastIndex.Clear();
  FInputIndex.Clear();
  // Matchers are asked for by entry number, and numbers start again from 0 after a Clear, so one
  // kept here could be taken for another entry's pattern. FLastAnswer is not touched: it outlives
  // the entries.
  FLastMatchers.Clear();
  FInputMatchers.Clear();
  FLastMatches.clear();
  Prepare();
}

void TTessalDataA::SetLastAnswer(const std::u16string& Text) { FLastAnswer = NormalizeText(Text); }

bool TTessalDataA::IsMarker(uint32_t Index) const { return FData[Index].LastPattern == kPrior; }

void TTessalDataA::EnsureIndex() {
  // The size is the key, so growth from 200 to 250 entries forces a rebuild. Used flags are not
  // part of the index, so PutBack or a draw needs none.
  if (FIndexedSize == FData.size()) return;
  FGroups.Clear();
  FLastIndex.Clear();
  FInputIndex.Clear();
  for (uint32_t i = 0; i < FData.size(); ++i) {
    if (IsMarker(i)) {
      FGroups.AddMarker(i);
      continue;
    }
    FLastIndex.Add(i, FData[i].LastPattern);
    FInputIndex.Add(i, FData[i].InputPattern);
  }
  FLastIndex.Build();
  FInputIndex.Build();
  FIndexedSize = FData.size();
  // New entries may match the same last answer, which the value test in FindLastMatches would not
  // notice.
  FLastMatchesValid = false;
}

// FLastAnswer also changes through a test hook, so the list is keyed by its
// value rather than refreshed by SetLastAnswer alone.
void TTessalDataA::FindLastMatches() {
  if (FLastMatchesValid && FLastMatchesFor == FLastAnswer) return;
  FLastIndex.Candidates(FLastAnswer, FLastMatches);
  // The index only names entries that may match; the matcher decides. The erasure keeps the order,
  // and the binary search in Answer needs this list ascending.
  std::erase_if(FLastMatches, [&](uint32_t i) {
    return !FLastMatchers.Matches(i, FData[i].LastPattern, FLastAnswer);
  });
  FLastMatchesFor = FLastAnswer;
  FLastMatchesValid = true;
}

std::u16string TTessalDataA::Answer(const std::u16string& Input) {
  if (FData.empty()) return {};
  EnsureIndex();
  FindLastMatches();
  FInputIndex.Candidates(Input, FCandidates);
  const auto inputMatches = [&](uint32_t i) {
    // Used is tested here rather than in FindLastMatches, because that list is kept across calls
    // while entries are used up between them.
    return !FData[i].Used && FInputMatchers.Matches(i, FData[i].InputPattern, Input);
  };
  TAnswerList list(kAnswerGrowBy);
  // Both branches apply the same two conditions and differ only in which list drives the walk.
  // With 3 last-answer matches and 40 utterance candidates, only those 3 have their utterance
  // pattern tried.
  if (FLastMatches.size() <= FCandidates.size()) {
    CollectFirstGroup(FLastMatches, FGroups, inputMatches, list);
  } else {
    CollectFirstGroup(
        FCandidates, FGroups,
        [&](uint32_t i) {
          return std::binary_search(FLastMatches.begin(), FLastMatches.end(), i) && inputMatches(i);
        },
        list);
  }
  return Take(FData, list, [this](uint32_t index) {
    EnsureIndex();
    return FGroups.GroupOf(index);
  });
}

}  // namespace kiv
