#include <gtest/gtest.h>

#include <cmath>

#include "platform/Clock.h"
#include "support/TestSupport.h"

namespace kiv::platform {
namespace {

TEST(Clock, TestHookFixesBothReadingsUntilReleased) {
  {
    test::FixedClock clock(38053.378495, 12'345'678);
    EXPECT_EQ(NowLocal(), 38053.378495);
    EXPECT_EQ(UtcTimeOfDayMs(), 12'345'678u);
  }
  // Released: the system clock again, some day after 2020-01-01.
  EXPECT_GT(NowLocal(), 43831.0);
  EXPECT_LT(UtcTimeOfDayMs(), 86'400'000u);
}

TEST(Clock, LocalTimeIsToTheMillisecond) {
  const double now = NowLocal() * 86'400'000.0;
  EXPECT_NEAR(now, std::round(now), 0.01);
}

}  // namespace
}  // namespace kiv::platform
