// The portable part of the clock: the reading through the environment and the
// encoding of date-time values. The operating system's side reads the system
// clock (platform/SystemClock.h) and nothing else.
#include "platform/Clock.h"

#include <cmath>

#include "platform/Environment.h"
#include "platform/SystemClock.h"

namespace kiv::platform {

double NowLocal() {
  const std::optional<double> fixed = CurrentEnvironment().LocalNow;
  return EncodeStraightDays(fixed ? *fixed : SystemLocalDays());
}

double EncodeStraightDays(double days) {
  if (days >= 0) return days;
  const double day = std::floor(days);
  return day - (days - day);
}

}  // namespace kiv::platform
