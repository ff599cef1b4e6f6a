// Control data; see TessalData0.h.
#include "Data/TessalData0.h"

#include <algorithm>
#include <utility>

#include "Data/DataFile.h"
#include "Data/GroupWalk.h"
#include "Utils/TextUtils.h"

namespace kiv {

TTessalData0::TTessalData0(bool Once, TExpandTagsEvent ExpandTags)
    : TTessalData(Once, std::move(ExpandTags)) {}

TTessalData0::~TTessalData0() = default;

void TTessalData0::Prepare() {}

void TTessalData0::LoadFromFile(const std::u16string& FileName) {
  const auto data = ReadDataFile(FileName, FDiagnostics);
  if (!data) return;
  FData.reserve(FData.size() + data->Lines.size());
  FSources.BeginFile(FileName);
  static constexpr TFieldKind kKind{u"control", 2, 0, u"condition, answer"};
  const TLineCheck check{FDiagnostics, FileName, kKind};
  ForEachFieldLine(*data, kKind, FSources, FDiagnostics != nullptr ? &check : nullptr,
                   [&](std::u16string condition, std::vector<std::u16string>& fields) {
                     if (condition != kPrior) ++FAvailable;
                     FData.push_back({std::move(condition), std::move(fields[1])});
                   });
  FData.shrink_to_fit();
  FSources.Finish();
  Prepare();
}

void TTessalData0::Clear() {
  TTessalData::Clear();
  FData.clear();
}

bool TTessalData0::ConditionHolds(const TDatum0& Datum) const {
  return NormalizeText(FExpandTags(Datum.Condition)) == u"TRUE";
}

std::u16string TTessalData0::Answer(const std::u16string& /*Input*/) {
  if (FData.empty()) return {};
  TAnswerList list(kAnswerGrowBy);
  WalkGroups(
      FData.size(), [&](uint32_t i) { return FData[i].Condition == kPrior; },
      [&](uint32_t i) { return FData[i].Used; },
      [&](uint32_t i) { return ConditionHolds(FData[i]); }, list);
  if (list.FCount == 0) return {};
  const uint32_t index = list.Choose();
  if (FChoice != nullptr) {
    const auto group = std::count_if(FData.begin(), FData.begin() + index,
                                     [](const TDatum0& d) { return d.Condition == kPrior; });
    NoteChoice(index, static_cast<uint32_t>(group), list.FCount);
  }
  TDatum0& chosen = FData[index];
  UseUp(chosen.Used);
  return chosen.Answer;
}

}  // namespace kiv
