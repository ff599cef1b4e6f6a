// Data set B; see TessalDataB.h.
#include "Data/TessalDataB.h"

#include <utility>

#include "Data/DataFile.h"
#include "Data/GroupWalk.h"

namespace kiv {

TTessalDataB::TTessalDataB(bool Once, TExpandTagsEvent ExpandTags)
    : TTessalData(Once, std::move(ExpandTags)) {}

TTessalDataB::~TTessalDataB() = default;

void TTessalDataB::Prepare() { FIndexedSize = kStale; }

void TTessalDataB::LoadFromFile(const std::u16string& FileName) {
  const auto data = ReadDataFile(FileName, FDiagnostics);
  if (!data) return;
  FData.reserve(FData.size() + data->Lines.size());
  FSources.BeginFile(FileName);
  static constexpr TFieldKind kKind{u"data set B", 2, 0b001, u"pattern, answer"};
  const TLineCheck check{FDiagnostics, FileName, kKind};
  try {
    ForEachFieldLine(
        *data, kKind, FSources, FDiagnostics != nullptr ? &check : nullptr,
        [&](std::u16string pattern, std::vector<std::u16string>& fields) {
          if (pattern != kPrior) ++FAvailable;
          FData.push_back({pattern::TbmRExp(std::move(pattern)), std::move(fields[1])});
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

void TTessalDataB::Clear() {
  TTessalData::Clear();
  FData.clear();
  FGroups.Clear();
  FIndex.Clear();
  FMatchers.Clear();
  FIndexedSize = kStale;
}

bool TTessalDataB::IsMarker(uint32_t Index) const {
  return FData[Index].InputPattern.GetPattern() == kPrior;
}

void TTessalDataB::EnsureIndex() {
  if (FIndexedSize == FData.size()) return;
  FGroups.Clear();
  FIndex.Clear();
  for (uint32_t i = 0; i < FData.size(); ++i) {
    if (IsMarker(i))
      FGroups.AddMarker(i);
    else
      FIndex.Add(i, FData[i].InputPattern.GetPattern());
  }
  FIndex.Build();
  FIndexedSize = FData.size();
}

std::u16string TTessalDataB::Answer(const std::u16string& Input) {
  if (FData.empty()) return {};
  EnsureIndex();
  FIndex.Candidates(Input, FCandidates);
  TAnswerList list(kAnswerGrowBy);
  CollectFirstGroup(
      FCandidates, FGroups,
      [&](uint32_t i) {
        return !FData[i].Used && FMatchers.Matches(i, FData[i].InputPattern.GetPattern(), Input);
      },
      list);
  return Take(list);
}

std::u16string TTessalDataB::PlainAnswer(const std::u16string& Input) {
  TAnswerList list(kAnswerGrowBy);
  WalkGroups(
      FData.size(), [&](uint32_t i) { return IsMarker(i); },
      [&](uint32_t i) { return FData[i].Used; },
      [&](uint32_t i) {
        try {
          return FData[i].InputPattern.Search(Input);
        } catch (const pattern::EbmREToken&) {
          return false;
        }
      },
      list);
  return Take(list);
}

std::u16string TTessalDataB::Take(TAnswerList& List) {
  if (List.FCount == 0) return {};
  const uint32_t index = List.Choose();
  if (FChoice != nullptr) {
    EnsureIndex();
    NoteChoice(index, FGroups.GroupOf(index), List.FCount);
  }
  TDatumB& chosen = FData[index];
  UseUp(chosen.Used);
  return chosen.Answer;
}

}  // namespace kiv
