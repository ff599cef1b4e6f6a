// The reference answers of data sets A, B and C: the plain walk over every
// entry in order, one search per entry, as the priority-group rule states it.
// The indexed Answer of each kind must equal it, random draw included; the
// data-set tests compare the two, and the data benchmark measures the walk
// as the baseline of the index. Kept with the tests, not shipped.
//
// A pattern that cannot be parsed never matches. Compiled patterns are kept
// per pattern text for the life of the process, so repeated walks compile
// each pattern once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "Data/DataFile.h"
#include "Data/GroupWalk.h"
#include "Data/TessalDataA.h"
#include "Data/TessalDataB.h"
#include "Data/TessalDataC.h"
#include "pattern/Pattern.h"

namespace kiv::test {

inline bool PlainSearch(const std::u16string& Pattern, const std::u16string& Text) {
  static std::unordered_map<std::u16string, std::shared_ptr<const pattern::TProgram>> programs;
  auto [it, fresh] = programs.try_emplace(Pattern);
  if (fresh) {
    try {
      it->second = pattern::Compile(Pattern);
    } catch (const pattern::EbmREToken&) {
      // stays null: never matches
    }
  }
  return it->second && pattern::Search(*it->second, Text);
}

// Walks the entries, draws from the candidates of the first group that has
// any, and lets the set use up the drawn entry.
template <class TSet, class IsMarker, class Matches>
std::u16string PlainWalk(TSet& Set, IsMarker Marker, Matches Match) {
  const auto& data = Set.Data();
  TAnswerList list(16);
  WalkGroups(
      data.size(), Marker, [&](uint32_t i) { return data[i].Used; }, Match, list);
  if (list.Count() == 0) return {};
  return Set.TEST_Take(list.Choose());
}

inline std::u16string PlainAnswer(TTessalDataA& Set, const std::u16string& Input) {
  const auto& data = Set.Data();
  return PlainWalk(
      Set, [&](uint32_t i) { return data[i].LastPattern == kPrior; },
      [&](uint32_t i) {
        return PlainSearch(data[i].LastPattern, Set.LastAnswer()) &&
               PlainSearch(data[i].InputPattern, Input);
      });
}

inline std::u16string PlainAnswer(TTessalDataB& Set, const std::u16string& Input) {
  const auto& data = Set.Data();
  return PlainWalk(
      Set, [&](uint32_t i) { return data[i].InputPattern == kPrior; },
      [&](uint32_t i) { return PlainSearch(data[i].InputPattern, Input); });
}

inline std::u16string PlainAnswer(TTessalDataC& Set, const std::u16string& /*Input*/) {
  const auto& data = Set.Data();
  return PlainWalk(
      Set, [&](uint32_t i) { return data[i].Answer == kPrior; }, [](uint32_t) { return true; });
}

}  // namespace kiv::test
