// The candidates of one Answer call of a data set: entry indexes in the order
// added, and a uniform random choice among them through the process-wide
// generator (reseeded from the clock before each choice).
//
// The list owns its array and lives only for that one call. Room grows in
// blocks of FGrowBy slots; the data sets pass their entry count, so one block
// beyond the first always suffices. A block size below 1 is taken as 1, so a
// careless caller gets a slowly growing list rather than a division by zero.
// The list never checks for duplicate indexes.
#pragma once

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

  // Read by callers and tests; only Add and Choose change them.
  int32_t FCount = 0;
  int32_t FGrowBy;
  // The held indexes; its length, the capacity, is a multiple of FGrowBy.
  std::vector<uint32_t> FItems;
};

}  // namespace kiv
