#include <gtest/gtest.h>

#include <cmath>

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "support/TestSupport.h"

namespace kiv::platform {
namespace {

TEST(Clock, TheEnvironmentFixesBothReadingsUntilPutBack) {
  {
    test::FixedClock clock(38053.378495, 12'345'678);
    EXPECT_EQ(NowLocal(), 38053.378495);
    EXPECT_EQ(RandomSeedNow(), 12'345'678u);
  }
  // Put back: the system clock again, some day after 2020-01-01.
  EXPECT_GT(NowLocal(), 43831.0);
  EXPECT_LT(RandomSeedNow(), 86'400'000u);
}

// Each replacement hands back the one it replaced, so nested ones unwind to
// the system's, and what one leaves unset is read from the system.
TEST(Clock, ReplacementsNestAndLeaveTheUnsetReadingsToTheSystem) {
  const TEnvironment outer = ReplaceEnvironment({.LocalNow = 1.5});
  EXPECT_FALSE(outer.LocalNow || outer.RandomSeed || outer.FileCalls != nullptr);
  EXPECT_EQ(NowLocal(), 1.5);
  EXPECT_LT(RandomSeedNow(), 86'400'000u);
  {
    test::FixedClock clock(2.25, 7);
    EXPECT_EQ(NowLocal(), 2.25);
    EXPECT_EQ(RandomSeedNow(), 7u);
  }
  EXPECT_EQ(NowLocal(), 1.5);
  const TEnvironment replaced = ReplaceEnvironment(outer);
  EXPECT_EQ(replaced.LocalNow, 1.5);
  EXPECT_GT(NowLocal(), 43831.0);
}

// Before 1899-12-30 the integral part counts back and the fraction is the
// time of day counted forward, as the date routines decode it.
TEST(Clock, ReadingsBeforeTheFirstDayCountTheTimeOfDayForward) {
  const struct {
    double Straight;  // the system clock, on a straight line of days
    double Value;
  } cases[] = {
      {0, 0},
      {0.75, 0.75},
      {-0.25, -1.75},            // 1899-12-29 18:00
      {-1, -1},                  // 1899-12-29 00:00
      {-36357 + 0.5, -36357.5},  // 1800-06-15 12:00
      {-2.0 + 1.0 / 1440, -2.0 - 1.0 / 1440},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Straight);
    test::FixedClock clock(c.Straight, 0);
    EXPECT_DOUBLE_EQ(NowLocal(), c.Value);
  }
}

TEST(Clock, LocalTimeIsToTheMillisecond) {
  const double now = NowLocal() * 86'400'000.0;
  EXPECT_NEAR(now, std::round(now), 0.01);
}

}  // namespace
}  // namespace kiv::platform
