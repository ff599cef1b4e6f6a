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
  FIndexedSize = kStale;
  FLastMatchesValid = false;
}

void TTessalDataA::LoadFromFile(const std::u16string& FileName) {
  const auto data = ReadDataFile(FileName, FDiagnostics);
  if (!data) return;
  FData.reserve(FData.size() + data->Lines.size());
  FSources.BeginFile(FileName);
  static constexpr TFieldKind kKind{u"data set A", 3, 0b011,
                                    u"last-answer pattern, utterance pattern, answer"};
  const TLineCheck check{FDiagnostics, FileName, kKind};
  try {
    ForEachFieldLine(
        *data, kKind, FSources, FDiagnostics != nullptr ? &check : nullptr,
        [&](std::u16string last, std::vector<std::u16string>& fields) {
          if (last != kPrior) ++FAvailable;
          FData.push_back({pattern::TbmRExp(std::move(last)),
                           pattern::TbmRExp(PrepareField(fields[1])), std::move(fields[2])});
        });
  } catch (...) {
    FData.shrink_to_fit();
    FSources.Finish();
    Prepare();
    throw;
  }
  FData.shrink_to_fit();
  FSources.Finish();
  Prepare();
}

void TTessalDataA::Clear() {
  TTessalData::Clear();
  FData.clear();
  FGroups.Clear();
  FLastIndex.Clear();
  FInputIndex.Clear();
  FLastMatchers.Clear();
  FInputMatchers.Clear();
  FLastMatches.clear();
  Prepare();
}

void TTessalDataA::SetLastAnswer(const std::u16string& Text) { FLastAnswer = NormalizeText(Text); }

bool TTessalDataA::IsMarker(uint32_t Index) const {
  return FData[Index].LastPattern.GetPattern() == kPrior;
}

void TTessalDataA::EnsureIndex() {
  if (FIndexedSize == FData.size()) return;
  FGroups.Clear();
  FLastIndex.Clear();
  FInputIndex.Clear();
  for (uint32_t i = 0; i < FData.size(); ++i) {
    if (IsMarker(i)) {
      FGroups.AddMarker(i);
      continue;
    }
    FLastIndex.Add(i, FData[i].LastPattern.GetPattern());
    FInputIndex.Add(i, FData[i].InputPattern.GetPattern());
  }
  FLastIndex.Build();
  FInputIndex.Build();
  FIndexedSize = FData.size();
  FLastMatchesValid = false;
}

// FLastAnswer is a plain field, so the list is keyed by its value rather
// than refreshed by SetLastAnswer alone.
void TTessalDataA::FindLastMatches() {
  if (FLastMatchesValid && FLastMatchesFor == FLastAnswer) return;
  FLastIndex.Candidates(FLastAnswer, FLastMatches);
  std::erase_if(FLastMatches, [&](uint32_t i) {
    return !FLastMatchers.Matches(i, FData[i].LastPattern.GetPattern(), FLastAnswer);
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
    return !FData[i].Used && FInputMatchers.Matches(i, FData[i].InputPattern.GetPattern(), Input);
  };
  TAnswerList list(kAnswerGrowBy);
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
  return Take(list);
}

std::u16string TTessalDataA::PlainAnswer(const std::u16string& Input) {
  TAnswerList list(kAnswerGrowBy);
  WalkGroups(
      FData.size(), [&](uint32_t i) { return IsMarker(i); },
      [&](uint32_t i) { return FData[i].Used; },
      [&](uint32_t i) {
        try {
          return FData[i].LastPattern.Search(FLastAnswer) && FData[i].InputPattern.Search(Input);
        } catch (const pattern::EbmREToken&) {
          return false;
        }
      },
      list);
  return Take(list);
}

std::u16string TTessalDataA::Take(TAnswerList& List) {
  if (List.FCount == 0) return {};
  const uint32_t index = List.Choose();
  if (FChoice != nullptr) {
    EnsureIndex();
    NoteChoice(index, FGroups.GroupOf(index), List.FCount);
  }
  TDatumA& chosen = FData[index];
  UseUp(chosen.Used);
  return chosen.Answer;
}

}  // namespace kiv
