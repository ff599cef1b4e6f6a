// Date-time values and their text, as the window and the binding use them.
//
// A date-time value is a double counting days since 30 December 1899 at
// midnight (0 is that midnight), the fraction being the time of day; the
// engine's birthdays use the same scale.
#pragma once

#include <QString>

// The date of `value` as "yyyy/mm/dd" (four-digit year, two-digit month and
// day, zero-padded); the time of day is ignored. 0 gives "1899/12/30".
QString FormatDate(double value);

// Reads a date written year/month/day: a four-digit year, a month and a day
// of one or two digits each (ASCII digits), separated by "/", blanks around the whole
// ignored. Sets `*value` to that day at midnight and returns true; returns
// false (leaving `*value` alone) for any other text or a day that does not
// exist, such as 2001/02/29.
bool TextToDate(const QString& text, double* value);
