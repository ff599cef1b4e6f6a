#include <gtest/gtest.h>

#include <cstdint>

#include "Utils/Random.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

// The generator by its definition, to compare the engine's draws with.
uint32_t Next(uint32_t state) { return static_cast<uint32_t>(uint64_t{state} * 134775813u + 1u); }

// Sets the generator's state through the environment's random source: the
// state Randomize takes.
void SetState(uint32_t state) {
  test::FixedClock clock(0, state);
  Randomize();
}

// The state a real draw leaves: the draw is that state / 2^32, exactly.
uint32_t StateOf(double draw) { return static_cast<uint32_t>(draw * 4294967296.0); }

class RandomTest : public testing::Test {};

TEST_F(RandomTest, RealsFollowTheSequenceFromASeed) {
  SetState(12345);
  uint32_t state = 12345;
  for (int i = 0; i < 20; ++i) {
    state = Next(state);
    const double r = RandomReal();
    EXPECT_EQ(r, state / 4294967296.0) << "draw " << i;
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
    EXPECT_EQ(StateOf(r), state);
  }
}

TEST_F(RandomTest, IntegersAreTheHighWordOfStateTimesRange) {
  const int32_t ranges[] = {1, 2, 3, 7, 10, 100, 1000, 65536, 2147483647};
  SetState(0xDEADBEEF);
  uint32_t state = 0xDEADBEEF;
  for (int round = 0; round < 5; ++round) {
    for (int32_t n : ranges) {
      SCOPED_TRACE(n);
      state = Next(state);
      const int32_t expected = static_cast<int32_t>((uint64_t{state} * uint64_t(n)) >> 32);
      const int32_t drawn = RandomInt(n);
      EXPECT_EQ(drawn, expected);
      EXPECT_GE(drawn, 0);
      EXPECT_LT(drawn, n);
    }
  }
}

TEST_F(RandomTest, KnownFirstDraws) {
  // From state 0 the states are 1, 134775814, 3698175007, ...
  SetState(0);
  EXPECT_EQ(RandomInt(10), 0);  // (1 * 10) >> 32
  EXPECT_EQ(RandomInt(100), static_cast<int32_t>((uint64_t{134775814} * 100) >> 32));
  EXPECT_EQ(StateOf(RandomReal()), Next(134775814u));
  SetState(0xFFFFFFFF);
  EXPECT_EQ(StateOf(RandomReal()), static_cast<uint32_t>(0xFFFFFFFFull * 134775813ull + 1));
}

TEST_F(RandomTest, ZeroAndNegativeRanges) {
  SetState(777);
  uint32_t state = Next(777);
  EXPECT_EQ(RandomInt(0), 0);  // a draw was asked for, so the state moved:
                               // the draws below follow from Next(777)

  for (int32_t n : {-1, -10, -1000, INT32_MIN}) {
    SCOPED_TRACE(n);
    state = Next(state);
    const uint64_t magnitude = static_cast<uint64_t>(-int64_t{n});
    const int32_t expected = -static_cast<int32_t>((uint64_t{state} * magnitude) >> 32);
    const int32_t drawn = RandomInt(n);
    EXPECT_EQ(drawn, expected);
    EXPECT_LE(drawn, 0);
    EXPECT_GT(drawn, n);
  }
}

TEST_F(RandomTest, RandomizeTakesTheUtcTimeOfDay) {
  {
    test::FixedClock clock(38053.5, 45'296'789);
    SetState(1);
    Randomize();
    const int32_t first = RandomInt(1000);
    EXPECT_EQ(first, static_cast<int32_t>((uint64_t{Next(45'296'789)} * 1000) >> 32));
    Randomize();
    EXPECT_EQ(RandomInt(1000), first);  // the same instant gives the same draw
  }
}

}  // namespace
}  // namespace kiv
