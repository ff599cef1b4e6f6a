// Compiled patterns kept for the patterns searched most recently.
//
// The pattern kinds search only the few patterns their literal index names
// for an utterance, so compiling every pattern at load would spend memory on
// matchers that are rarely used. A matcher is built on first need and kept
// until it is the least recently used of Capacity matchers. A pattern that
// cannot be parsed is remembered as never matching.
//
// Owns the compiled matchers; never owns or copies pattern texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace kiv {

namespace pattern {
class TProgram;
}

class TMatcherCache {
 public:
  explicit TMatcherCache(size_t Capacity = 4096);

  // True when Pattern, filed under Key, matches somewhere in Text. The
  // caller gives the same Pattern for a Key until the next Clear.
  bool Matches(uint32_t Key, std::u16string_view Pattern, std::u16string_view Text);
  void Clear();

 private:
  using TProgramPtr = std::shared_ptr<const pattern::TProgram>;
  struct TSlot {
    uint32_t Key;
    TProgramPtr Program;  // null for a pattern that cannot be parsed
  };

  const TProgramPtr& Lookup(uint32_t Key, std::u16string_view Pattern);

  size_t FCapacity;
  std::list<TSlot> FRecent;  // most recently used first
  std::unordered_map<uint32_t, std::list<TSlot>::iterator> FSlots;
};

}  // namespace kiv
