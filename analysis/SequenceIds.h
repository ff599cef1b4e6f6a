// Numbers for sequences of numbers: each distinct sequence gets the next
// id (0, 1, ...), the first time it is seen. The automata of the inclusion
// search name their states this way (a set of instructions, a tuple of
// states), millions of times per check, so a look-up copies nothing and
// allocates nothing: the sequences live one after another in one pool,
// found through an open-addressing table of ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kiv::analysis {

class TSequenceIds {
 public:
  // The id of Sequence, and whether it was new (then it was copied in).
  // Sequence is never a view of this table's own pool, which may move.
  std::pair<uint32_t, bool> Intern(std::span<const uint32_t> Sequence);

  // The sequence of an id; valid until the next Intern.
  std::span<const uint32_t> operator[](uint32_t Id) const {
    return {FPool.data() + FBegins[Id], FPool.data() + FBegins[Id + 1]};
  }

  uint32_t Size() const { return static_cast<uint32_t>(FHashes.size()); }

  // Forgets every sequence, keeping the memory for the next ones.
  void Clear();

  // The bytes the table holds.
  size_t Footprint() const {
    return (FPool.capacity() + FBegins.capacity() + FHashes.capacity() + FSlots.capacity()) *
           sizeof(uint32_t);
  }

 private:
  static uint32_t Hash(std::span<const uint32_t> Sequence);
  void Grow();

  std::vector<uint32_t> FPool;
  std::vector<uint32_t> FBegins = {0};  // id's sequence: [FBegins[id], FBegins[id + 1])
  std::vector<uint32_t> FHashes;        // of each id, so growing hashes nothing again
  std::vector<uint32_t> FSlots;         // ids, or kEmpty; a power of two, at most half full
};

}  // namespace kiv::analysis
