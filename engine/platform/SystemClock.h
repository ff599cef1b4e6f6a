// The system clock's own readings: the one part of the clock each operating
// system writes (posix/Clock.cpp, win/Clock.cpp). The engine never reads them
// directly: it reads the clock through NowLocal (Clock.h) and the random
// source through RandomSeedNow (Environment.h), which fall back on these
// where the environment leaves them unset.
#pragma once

#include <cstdint>

namespace kiv::platform {

// The local date and time as days since 1899-12-30 00:00 on a straight time
// line, to the millisecond.
double SystemLocalDays();

// The time of day in UTC in milliseconds (0 .. 86'399'999).
uint32_t SystemUtcTimeOfDayMs();

}  // namespace kiv::platform
