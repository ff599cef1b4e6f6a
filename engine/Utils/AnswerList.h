// The candidates of one Answer call of a data set: entry indexes in the order
// added, and a uniform random choice among them through the process-wide
// generator (reseeded from the clock before each choice).
//
// The list owns its array and lives only for that one call. It starts with
// one block of FGrowBy slots, and Add grows it by a block whenever the count
// is a multiple of FGrowBy, zero included: the first Add already makes the
// second block, so the capacity is always one block more than the count
// needs. The data sets pass a small fixed block size (TTessalData::kAnswerGrowBy),
// not their entry count: candidates are few, and a list sized to the whole
// set would cost more than the search at large sizes. A block size below 1
// is taken as 1, so a careless caller gets a slowly growing list rather than
// a division by zero. The list never checks for duplicate indexes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kiv {

class TAnswerList {
 public:
  explicit TAnswerList(int32_t GrowBy);
  void Add(uint32_t Index);
  // One of the held indexes, each equally likely; 0 when the list is empty
  // (then the generator is not touched).
  uint32_t Choose();

  // The number of indexes held.
  int32_t Count() const { return FCount; }
  // The block size, at least 1.
  int32_t GrowBy() const { return FGrowBy; }

  // Test hook: the slots allocated, a multiple of the block size.
  size_t TEST_Capacity() const { return FItems.size(); }

 private:
  int32_t FCount = 0;
  int32_t FGrowBy;
  // The held indexes; its length, the capacity, is a multiple of FGrowBy.
  std::vector<uint32_t> FItems;
};

}  // namespace kiv
