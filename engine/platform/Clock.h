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
#include <optional>

namespace kiv::platform {

// The current local date and time as a date-time value, to the millisecond.
double NowLocal();

// The time of day in UTC in milliseconds (0 .. 86'399'999), used to reseed
// the pseudo-random generator.
uint32_t UtcTimeOfDayMs();

// The date-time value of `days`, a day count since 1899-12-30 00:00 on a
// straight time line: unchanged from that midnight on, the time of day
// counted forward from its own day's midnight before it. Both sides of the
// clock build their readings through it.
double EncodeStraightDays(double days);

// Test hook (internal, not exported): while set, the system clock is taken to
// show these values. localNow is the local wall-clock time as days since
// 1899-12-30 00:00 on a straight time line (1800-06-15 12:00 is -36356.5);
// NowLocal encodes it as it encodes every reading, so from 1899-12-30 on it
// answers localNow itself. UtcTimeOfDayMs answers utcTimeOfDayMs.
void SetClockForTesting(std::optional<double> localNow, std::optional<uint32_t> utcTimeOfDayMs);

}  // namespace kiv::platform
