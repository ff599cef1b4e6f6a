// Numbers for sequences: each distinct sequence one id, in the order first
// seen, through the table's growth and after it is cleared.
#include <gtest/gtest.h>

#include <vector>

#include "SequenceIds.h"

namespace kiv::analysis {
namespace {

// Distinct sequences of lengths 0 to 4, many with a prefix or their numbers
// in common, enough of them to make the table grow several times.
std::vector<std::vector<uint32_t>> Sequences() {
  std::vector<std::vector<uint32_t>> all = {{}};
  for (uint32_t n = 0; n < 600; ++n) {
    all.push_back({n});
    all.push_back({n, 0});
    all.push_back({0, n + 1});
    all.push_back({n / 7, n % 7, n, 3});
  }
  return all;
}

TEST(SequenceIds, OneIdPerSequenceInTheOrderFirstSeen) {
  const auto all = Sequences();
  TSequenceIds ids;
  for (int round = 0; round < 2; ++round) {
    for (uint32_t i = 0; i < all.size(); ++i) {
      const auto [id, added] = ids.Intern(all[i]);
      ASSERT_EQ(id, i);
      ASSERT_EQ(added, round == 0);
    }
    ASSERT_EQ(ids.Size(), all.size());
    for (uint32_t i = 0; i < all.size(); ++i) {
      ASSERT_EQ(std::vector<uint32_t>(ids[i].begin(), ids[i].end()), all[i]);
    }
  }
  // Cleared, the table numbers from 0 again.
  ids.Clear();
  EXPECT_EQ(ids.Size(), 0u);
  EXPECT_EQ(ids.Intern(all[5]), std::pair(uint32_t{0}, true));
  EXPECT_EQ(ids.Intern(all[0]), std::pair(uint32_t{1}, true));
  EXPECT_EQ(ids.Intern(all[5]), std::pair(uint32_t{0}, false));
}

}  // namespace
}  // namespace kiv::analysis
