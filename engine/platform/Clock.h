// The clock, as the engine sees it.
//
// A date-time value is a double counting days since 1899-12-30 00:00, the
// fraction being the time of day (0.25 is 06:00). Before that midnight the
// integral part counts days backwards while the fraction still counts the
// time of day forward from that day's midnight: -1.25 is 1899-12-29 06:00,
// and 1800-06-15 12:00 is -36357.5, not the -36356.5 of a straight time line.
// The clock builds its values this way, as the date routines decode them
// (Utils/DateTime.h); durations are taken on the straight line again
// (DaysSinceEpoch there).
#pragma once

#include <cstdint>

namespace kiv::platform {

// The current local date and time as a date-time value, to the millisecond:
// the clock of the environment in force (platform/Environment.h).
double NowLocal();

// The date-time value of `days`, a day count since 1899-12-30 00:00 on a
// straight time line: unchanged from that midnight on, the time of day
// counted forward from its own day's midnight before it. NowLocal builds
// every reading through it.
double EncodeStraightDays(double days);

}  // namespace kiv::platform
