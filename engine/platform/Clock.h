// The clock, as the engine sees it.
//
// A date-time value is a double counting days since 1899-12-30 00:00, the
// fraction being the time of day (0.25 is 06:00).
#pragma once

#include <cstdint>
#include <optional>

namespace kiv::platform {

// The current local date and time as a date-time value, to the millisecond.
double NowLocal();

// The time of day in UTC in milliseconds (0 .. 86'399'999), used to reseed
// the pseudo-random generator.
uint32_t UtcTimeOfDayMs();

// Test hook (internal, not exported): while set, NowLocal and UtcTimeOfDayMs
// answer these values instead of reading the system clock.
void SetClockForTesting(std::optional<double> localNow,
                        std::optional<uint32_t> utcTimeOfDayMs);

}  // namespace kiv::platform
