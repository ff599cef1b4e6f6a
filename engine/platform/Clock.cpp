// The portable part of the clock: the encoding of date-time values.
#include "platform/Clock.h"

#include <cmath>

namespace kiv::platform {

double EncodeStraightDays(double days) {
  if (days >= 0) return days;
  const double day = std::floor(days);
  return day - (days - day);
}

}  // namespace kiv::platform
