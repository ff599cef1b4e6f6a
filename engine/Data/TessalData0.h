// Control data: an entry is a candidate when its condition, expanded through
// FExpandTags and normalised, is "TRUE". Lines: condition, answer.
//
// Conditions run in entry order and only as far as the walk goes: every
// condition of the groups up to and including the first group with a
// candidate, once per Answer; used entries and later groups are not asked.
// An exception from FExpandTags ends Answer with no entry used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Data/TessalData.h"

namespace kiv {

struct TDatum0 {
  std::u16string Condition;  // prepared first field; "{PRIOR}" for a marker
  std::u16string Answer;     // second field as written
  bool Used = false;
};
using TDatum0Array = std::vector<TDatum0>;

// One condition Answer evaluated, for tools that trace a conversation: the
// entry and the text its condition expanded to.
struct TConditionTrial {
  uint32_t Entry = 0;
  std::u16string Expanded;
};

class TTessalData0 : public TTessalData {
 public:
  TTessalData0(bool Once, TExpandTagsEvent ExpandTags);
  ~TTessalData0() override;

  void Prepare() override;
  void LoadFromFile(const std::u16string& FileName) override;
  void Clear() override;
  std::u16string Answer(const std::u16string& Input) override;

  // The entries in load order, for reading.
  const TDatum0Array& Data() const { return FData; }
  // Every entry unused again and the available count as the loads left it,
  // for a fuzzer that replays its inputs on one character.
  void PutBack();

  // Observer for authoring tools, null unless a tool sets it (the exports
  // never do): receives every condition Answer evaluates, in order. It only
  // watches; the answer is the same with or without it.
  void SetTrialsObserver(std::vector<TConditionTrial>* Trials) { FTrials = Trials; }
  const std::vector<TConditionTrial>* TrialsObserver() const { return FTrials; }

 private:
  TDatum0Array FData;
  std::vector<TConditionTrial>* FTrials = nullptr;
  bool ConditionHolds(uint32_t Index) const;
};

}  // namespace kiv
