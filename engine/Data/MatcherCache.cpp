// Recently used compiled patterns; see MatcherCache.h.
#include "Data/MatcherCache.h"

#include "pattern/Pattern.h"

namespace kiv {

// Compiles a pattern when it is first searched and keeps a bounded number of results, in a list
// ordered by use with a map from key to list node. The capacity is at least 1, so Lookup always
// has a node to evict when full.
TMatcherCache::TMatcherCache(size_t Capacity) : FCapacity(Capacity > 0 ? Capacity : 1) {}

bool TMatcherCache::Matches(uint32_t Key, std::u16string_view Pattern, std::u16string_view Text) {
  const TProgramPtr& program = Lookup(Key, Pattern);
  return program && pattern::Search(*program, Text);
}

void TMatcherCache::Clear() {
  FSlots.clear();
  FRecent.clear();
}

const TMatcherCache::TProgramPtr& TMatcherCache::Lookup(uint32_t Key, std::u16string_view Pattern) {
  if (auto found = FSlots.find(Key); found != FSlots.end()) {
    // Splicing relinks the node without moving it, so the iterator held in FSlots stays valid.
    FRecent.splice(FRecent.begin(), FRecent, found->second);
    return FRecent.front().Program;
  }
  TProgramPtr program;
  try {
    program = pattern::Compile(Pattern);
  } catch (const pattern::EbmREToken&) {
  }
  if (FSlots.size() >= FCapacity) {
    FSlots.erase(FRecent.back().Key);
    FRecent.pop_back();
  }
  FRecent.push_front({Key, std::move(program)});
  FSlots.emplace(Key, FRecent.begin());
  return FRecent.front().Program;
}

}  // namespace kiv
