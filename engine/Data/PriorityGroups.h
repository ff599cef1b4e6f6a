// Where the "{PRIOR}" markers of a data set stand, so that the group of an
// entry, or the entries of a group, are found without walking the set.
//
// Group g runs from the entry after marker g - 1 (the first entry for g = 0)
// up to marker g (the end of the set for the last group). Owns the marker
// positions only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Utils/AnswerList.h"

namespace kiv {

class TPriorityGroups {
 public:
  static constexpr uint32_t kNoMarker = UINT32_MAX;

  void Clear() { FMarkers.clear(); }
  // Markers are added in increasing entry order.
  void AddMarker(uint32_t Index) { FMarkers.push_back(Index); }

  uint32_t Count() const { return static_cast<uint32_t>(FMarkers.size()) + 1; }
  uint32_t Begin(uint32_t Group) const { return Group == 0 ? 0 : FMarkers[Group - 1] + 1; }
  // The marker that ends Group, or kNoMarker for the last group.
  uint32_t End(uint32_t Group) const {
    return Group < FMarkers.size() ? FMarkers[Group] : kNoMarker;
  }
  // The group of entry Index: the number of markers before it.
  uint32_t GroupOf(uint32_t Index) const {
    return static_cast<uint32_t>(std::upper_bound(FMarkers.begin(), FMarkers.end(), Index) -
                                 FMarkers.begin());
  }

 private:
  std::vector<uint32_t> FMarkers;
};

// Adds to List the ids that pass Match within the first group that has one.
// Ids are ascending and hold no marker; when they include every entry that
// could match, List ends up as the plain walk would leave it.
template <class Matches>
void CollectFirstGroup(const std::vector<uint32_t>& Ids, const TPriorityGroups& Groups,
                       Matches Match, TAnswerList& List) {
  uint32_t groupEnd = TPriorityGroups::kNoMarker;
  for (uint32_t id : Ids) {
    if (id > groupEnd) return;
    if (!Match(id)) continue;
    if (List.Count() == 0) groupEnd = Groups.End(Groups.GroupOf(id));
    List.Add(id);
  }
}

}  // namespace kiv
