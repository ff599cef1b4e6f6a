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
  const auto lines = ReadDataFile(FileName);
  if (!lines) return;
  FData.reserve(FData.size() + lines->size());
  try {
    ForEachFieldLine(*lines, 2, [&](std::u16string pattern, std::vector<std::u16string>& fields) {
      if (pattern != kPrior) ++FAvailable;
      FData.push_back({pattern::TbmRExp(std::move(pattern)), std::move(fields[1])});
    });
  } catch (...) {
    FData.shrink_to_fit();
    Prepare();
    throw;
  }
  FData.shrink_to_fit();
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
  TDatumB& chosen = FData[List.Choose()];
  UseUp(chosen.Used);
  return chosen.Answer;
}

}  // namespace kiv
