#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "Utils/AnswerList.h"
#include "Utils/Random.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

TEST(TAnswerList, EmptyListChoosesZeroAndLeavesTheGeneratorAlone) {
  TAnswerList list(4);
  {
    test::FixedClock clock(0, 12345);
    Randomize();
  }
  EXPECT_EQ(list.Choose(), 0u);
  EXPECT_EQ(list.Count(), 0);
  // The next draw still follows from 12345: the generator was left alone.
  EXPECT_EQ(RandomReal(), static_cast<uint32_t>(12345ull * 134775813ull + 1) / 4294967296.0);
}

TEST(TAnswerList, SingleCandidateIsAlwaysChosen) {
  TAnswerList list(1);
  list.Add(7);
  for (uint32_t ms = 0; ms < 50; ++ms) {
    test::FixedClock clock(0, ms * 997);
    EXPECT_EQ(list.Choose(), 7u);
  }
}

// Growing past several blocks keeps every index in order; with the clock
// fixed the choice is the generator's draw from that seed.
TEST(TAnswerList, GrowsByBlocksAndChoosesByTheReseededDraw) {
  for (int32_t growBy : {1, 3, 100, 0}) {
    SCOPED_TRACE(growBy);
    TAnswerList list(growBy);
    for (uint32_t i = 0; i < 250; ++i) list.Add(1000 + i);
    EXPECT_EQ(list.Count(), 250);
    for (uint32_t ms : {0u, 1u, 86399999u, 4242u}) {
      test::FixedClock clock(0, ms);
      Randomize();
      const uint32_t expected = 1000 + uint32_t(RandomInt(250));
      RandomInt(250);  // Choose must reseed, not continue from here.
      EXPECT_EQ(list.Choose(), expected);
    }
  }
}

// The capacity starts at one block and grows by a block whenever an Add
// finds the count at a multiple of the block size, zero included.
TEST(TAnswerList, CapacityGrowsInBlocks) {
  struct TCase {
    int32_t GrowBy;
    std::vector<size_t> CapacityAfterAdds;  // at 0, 1, 2, ... adds
  };
  const std::vector<TCase> cases = {
      {3, {3, 6, 6, 6, 9, 9, 9, 12}},
      {1, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.GrowBy);
    TAnswerList list(c.GrowBy);
    EXPECT_EQ(list.GrowBy(), c.GrowBy);
    for (size_t adds = 0; adds < c.CapacityAfterAdds.size(); ++adds) {
      EXPECT_EQ(list.Count(), int32_t(adds));
      EXPECT_EQ(list.TEST_Capacity(), c.CapacityAfterAdds[adds]) << adds << " adds";
      list.Add(uint32_t(adds));
    }
  }
}

TEST(TAnswerList, TwoCandidatesAreChosenAboutEquallyOverTime) {
  TAnswerList list(2);
  list.Add(4);
  list.Add(9);
  std::map<uint32_t, int> counts;
  for (uint32_t ms = 0; ms < 2000; ++ms) {
    test::FixedClock clock(0, 36000000 + ms * 13);
    ++counts[list.Choose()];
  }
  EXPECT_EQ(counts.size(), 2u);
  EXPECT_GT(counts[4], 800);
  EXPECT_GT(counts[9], 800);
}

}  // namespace
}  // namespace kiv
