// Date-time values: doubles counting days since 1899-12-30 00:00, the
// fraction being the time of day. For a negative value the integral part
// counts days backwards and the time of day is the magnitude of the fraction
// (so -1.25 is 1899-12-29 06:00).
#pragma once

#include <string>
#include <string_view>

namespace kiv {

struct TDateParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

// Throws kiv::EConvertError for a date or time that does not exist.
double EncodeDateTime(const TDateParts& parts);
// Splits a value, rounding it to whole milliseconds first.
TDateParts DecodeDateTime(double value);

// 0 for Sunday .. 6 for Saturday.
int DayOfWeek(double value);

// Formats by a pattern of "yyyy", "mm", "dd", "hh", "nn", "ss" (two digits),
// "m", "d", "h", "n", "s" (no leading zero), "/" and ":" (the date and time
// separators, "/" and ":" here); other characters are copied.
std::u16string FormatDateTime(std::u16string_view pattern, double value);

// Reads a date or a date with a time. The accepted forms are documented in
// DateTime.cpp; at least "yyyy/mm/dd" and "yyyy/mm/dd hh:nn:ss".
bool TryTextToDateTime(std::u16string_view text, double& value);
// As above; throws kiv::EConvertError when the text is no date.
double TextToDateTime(std::u16string_view text);

}  // namespace kiv
