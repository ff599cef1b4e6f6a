// The plain walk over priority groups: every entry in order, one match test
// each, stopping at the first marker once a candidate is held. The control
// kind answers this way (its conditions must run in entry order); the pattern
// kinds and kind C keep it as the reference their indexed answers equal.
//
// Owns nothing; the answer list belongs to the caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Utils/AnswerList.h"

namespace kiv {

// Adds to List the entries of the first priority group that has any entry
// that is not used and matches. Exceptions from Matches end the walk.
template <class IsMarker, class IsUsed, class Matches>
void WalkGroups(size_t Count, IsMarker Marker, IsUsed Used, Matches Match, TAnswerList& List) {
  for (size_t i = 0; i < Count; ++i) {
    const auto index = static_cast<uint32_t>(i);
    if (Marker(index)) {
      if (List.Count() > 0) return;
      continue;
    }
    if (!Used(index) && Match(index)) List.Add(index);
  }
}

}  // namespace kiv
