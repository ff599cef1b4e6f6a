// Date-time values: doubles counting days since 1899-12-30 00:00, the
// fraction being the time of day. For a negative value the integral part
// counts days backwards and the time of day is the magnitude of the fraction
// (so -1.25 is 1899-12-29 06:00).
//
// Years run from 1 to 9999 (proleptic Gregorian calendar). Decoding,
// formatting or taking the weekday of a value outside 0001-01-01 00:00 ..
// 9999-12-31 23:59:59.999 (or of NaN) throws kiv::EConvertError.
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
// Throws kiv::EConvertError for a value outside the years 1..9999.
TDateParts DecodeDateTime(double value);

// 0 for Sunday .. 6 for Saturday.
int DayOfWeek(double value);

// The value as days on a straight time line from 1899-12-30 00:00, so that
// the difference of two of them is the true duration also before that date:
// -1.25 (1899-12-29 06:00) gives -0.75, -0.5 (1899-12-30 12:00) gives 0.5.
long double DaysSinceEpoch(double value);

// Formats by a pattern of "yyyy", "mm", "dd", "hh", "nn", "ss" (two digits),
// "m", "d", "h", "n", "s" (no leading zero), "/" and ":" (the date and time
// separators, "/" and ":" here); other characters are copied.
std::u16string FormatDateTime(std::u16string_view pattern, double value);

// Reads a date, a date with a time or a time alone, the forms people write
// by hand and the forms the DATE, NOW and TIME tags produce:
//   [blanks] DATE [blanks], [blanks] DATE blanks TIME [blanks] or
//   [blanks] TIME [blanks]
// where blanks are spaces or tabs, and
//   DATE  four-digit year, separator, month (1 or 2 digits), the same
//         separator, day (1 or 2 digits); the separator is "/" or "-"
//         ("2004/01/31", "2004-1-31", "0099/12/01");
//   TIME  hour (1 or 2 digits) ":" minute (2 digits), optionally followed by
//         ":" second (2 digits) ("9:05", "09:05:02", "23:59:59").
// A time alone is a time of day 1899-12-30, the value being its fraction
// only, as the Windows date parser reads it. A two-digit year, a date that
// does not exist (2001/02/29, month 13, day 0), a time beyond 23:59:59 and
// anything else around the text are rejected. The value's fraction is the
// time of day (0 without a time).
// Never throws; `value` is left alone when the text is no date.
bool TryTextToDateTime(std::u16string_view text, double& value);
// As above; throws kiv::EConvertError when the text is no date.
double TextToDateTime(std::u16string_view text);

}  // namespace kiv
