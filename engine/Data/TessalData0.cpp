// Control data; see TessalData0.h.
#include "Data/TessalData0.h"

#include <algorithm>
#include <utility>

#include "Data/DataFile.h"
#include "Data/GroupWalk.h"
#include "Utils/TextUtils.h"

namespace kiv {

// Answers from entries whose condition, expanded at the moment of the question, normalises to
// TRUE; the input text plays no part. Answer walks the groups through ConditionHolds, collects the
// entries that hold and lets Take draw one, which a once-only set then marks used until PutBack.
TTessalData0::TTessalData0(bool Once, TExpandTagsEvent ExpandTags)
    : TTessalData(Once, std::move(ExpandTags)) {}

TTessalData0::~TTessalData0() = default;

void TTessalData0::Prepare() {}

void TTessalData0::LoadFromFile(const std::u16string& FileName) {
  static constexpr TFieldKind kKind{u"control", 2, 0, u"condition, answer"};
  LoadFieldEntries(FileName, FData, kKind,
                   [](std::u16string condition, std::vector<std::u16string>& fields) {
                     return TDatum0{std::move(condition), std::move(fields[1])};
                   });
}

void TTessalData0::Clear() {
  TTessalData::Clear();
  FData.clear();
}

void TTessalData0::PutBack() {
  PutBackEntries(FData, [](const TDatum0& d) { return d.Condition == kPrior; });
}

bool TTessalData0::ConditionHolds(uint32_t Index) const {
  std::u16string expanded = ExpandTags(FData[Index].Condition);
  const bool holds = NormalizeText(expanded) == u"TRUE";
  // Recorded only after the comparison, because the move gives the expanded text away.
  if (FTrials != nullptr) FTrials->push_back({Index, std::move(expanded)});
  return holds;
}

std::u16string TTessalData0::Answer(const std::u16string& /*Input*/) {
  if (FData.empty()) return {};
  TAnswerList list(kAnswerGrowBy);
  // Conditions of all unused entries in a group are expanded, even after one holds; later groups
  // are not evaluated once the list has a candidate.
  WalkGroups(
      FData.size(), [&](uint32_t i) { return FData[i].Condition == kPrior; },
      [&](uint32_t i) { return FData[i].Used; }, [&](uint32_t i) { return ConditionHolds(i); },
      list);
  return Take(FData, list, [this](uint32_t index) {
    // The markers before an entry number its group: with markers at 2 and 5, entry 6 is in group
    // 2.
    return static_cast<uint32_t>(
        std::count_if(FData.begin(), FData.begin() + index,
                      [](const TDatum0& d) { return d.Condition == kPrior; }));
  });
}

}  // namespace kiv
