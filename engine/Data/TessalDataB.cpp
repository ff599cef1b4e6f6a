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
  static constexpr TFieldKind kKind{u"data set B", 2, 0b001, u"pattern, answer"};
  LoadFieldEntries(FileName, FData, kKind,
                   [](std::u16string pattern, std::vector<std::u16string>& fields) {
                     return TDatumB{std::move(pattern), std::move(fields[1])};
                   });
}

void TTessalDataB::PutBack() {
  // The test tells PutBackEntries which entries are markers. The index stays valid, since it holds
  // patterns and group bounds but no Used state.
  PutBackEntries(FData, [](const TDatumB& d) { return d.InputPattern == kPrior; });
}

void TTessalDataB::Clear() {
  TTessalData::Clear();
  FData.clear();
  FGroups.Clear();
  FIndex.Clear();
  FMatchers.Clear();
  FIndexedSize = kStale;
}

bool TTessalDataB::IsMarker(uint32_t Index) const { return FData[Index].InputPattern == kPrior; }

void TTessalDataB::EnsureIndex() {
  // A changed size counts as stale too, so entries added without a Prepare are still noticed.
  // kStale covers a Clear followed by a load of equally many entries.
  if (FIndexedSize == FData.size()) return;
  FGroups.Clear();
  FIndex.Clear();
  for (uint32_t i = 0; i < FData.size(); ++i) {
    // A marker only opens a new group; left out of the index, it cannot become a candidate
    // whatever the utterance says.
    if (IsMarker(i))
      FGroups.AddMarker(i);
    else
      FIndex.Add(i, FData[i].InputPattern);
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
        // Used comes first, so an entry already spent costs no pattern search.
        return !FData[i].Used && FMatchers.Matches(i, FData[i].InputPattern, Input);
      },
      list);
  return Take(FData, list, [this](uint32_t index) {
    // Returns at once while the entry count is unchanged, so the group number refers to the same
    // grouping the list was collected with.
    EnsureIndex();
    return FGroups.GroupOf(index);
  });
}

}  // namespace kiv
