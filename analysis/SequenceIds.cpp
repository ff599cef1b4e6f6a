// Numbers for sequences of numbers; see SequenceIds.h.
#include "SequenceIds.h"

#include <algorithm>

namespace kiv::analysis {
namespace {

// Gives equal sequences the same number by probing a hash table that holds only ids. An id leads
// to its stored hash and, through two neighbouring begins, to its numbers in the pool, so Intern
// must append to all three together. kEmpty marks a free slot and therefore cannot serve as an id.
constexpr uint32_t kEmpty = UINT32_MAX;

// The sequences are short: a loop beats a call to memcmp.
bool Equal(std::span<const uint32_t> A, std::span<const uint32_t> B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    if (A[i] != B[i]) return false;
  }
  return true;
}

}  // namespace

uint32_t TSequenceIds::Hash(std::span<const uint32_t> Sequence) {
  uint64_t h = Sequence.size();
  for (const uint32_t x : Sequence) h = (h ^ x) * 0x9E3779B97F4A7C15ull;
  return static_cast<uint32_t>(h >> 32);
}

std::pair<uint32_t, bool> TSequenceIds::Intern(std::span<const uint32_t> Sequence) {
  // Growing first keeps a slot free, without which the probe below might not end. With 64 slots
  // the 33rd sequence grows the table, as 2 * 33 > 64.
  if (2 * (FHashes.size() + 1) > FSlots.size()) Grow();
  const uint32_t hash = Hash(Sequence);
  const size_t mask = FSlots.size() - 1;
  size_t at = hash & mask;
  for (; FSlots[at] != kEmpty; at = (at + 1) & mask) {
    const uint32_t id = FSlots[at];
    if (FHashes[id] == hash && Equal((*this)[id], Sequence)) return {id, false};
  }
  const auto id = static_cast<uint32_t>(FHashes.size());
  FSlots[at] = id;
  FHashes.push_back(hash);
  FPool.insert(FPool.end(), Sequence.begin(), Sequence.end());
  FBegins.push_back(static_cast<uint32_t>(FPool.size()));
  return {id, true};
}

void TSequenceIds::Clear() {
  FPool.clear();
  FBegins.assign(1, 0);
  FHashes.clear();
  // With no slots left, the next Intern calls Grow, which fills the table with kEmpty again.
  FSlots.clear();
}

void TSequenceIds::Grow() {
  FSlots.assign(std::max<size_t>(64, 2 * FSlots.size()), kEmpty);
  const size_t mask = FSlots.size() - 1;
  for (uint32_t id = 0; id < FHashes.size(); ++id) {
    size_t at = FHashes[id] & mask;
    while (FSlots[at] != kEmpty) at = (at + 1) & mask;
    FSlots[at] = id;
  }
}

}  // namespace kiv::analysis
