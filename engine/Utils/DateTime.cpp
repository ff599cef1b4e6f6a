/*
 * Converts between calendar fields, day-count doubles and text. Decoding and weekdays go through
 * Split, which rounds to milliseconds and checks the range before the calendar arithmetic runs;
 * formatting then works on the decoded fields. Parsing runs the other way: a scanner fills a
 * TDateParts, which is validated and then encoded. Calendar arithmetic counts from 1970-01-01
 * while values count from 1899-12-30, so EpochShift is subtracted when encoding and added when
 * decoding.
 */
#include "Utils/DateTime.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "Errors.h"
#include "platform/CodePage.h"

namespace kiv {

namespace {

constexpr int64_t MsPerDay = 86'400'000;
// 1899-12-30 counted in days since 1970-01-01.
constexpr int64_t EpochShift = -25'569;
// 0001-01-01 and 9999-12-31 as date-time day numbers.
constexpr int64_t FirstDay = -693'593;
constexpr int64_t LastDay = 2'958'465;

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  // The month is tested before DaysInMonth runs, because that function indexes its table with
  // month - 1 and has no check of its own.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int ms) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         ms >= 0 && ms < 1000;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day comes last in its year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Gives the day within the March-based year: April 1 has month index 1, and (153 * 1 + 2) / 5 =
  // 31, the length of March.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, TDateParts& parts) {
  z += 719468;
  // Subtracting 146096 first makes the division round down for negative z, so doe stays within 0
  // to 146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters on the final day of an
  // era: for doe 146096 the sum is 145999, giving year 399, where 146000 would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  parts.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Month indexes 0 to 9 are March to December; 10 and 11 are January and February, which the next
  // line moves into the following calendar year.
  parts.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  parts.Year = static_cast<int>(yoe + era * 400 + (parts.Month <= 2));
}

// The day number and time of day of a value, after rounding to whole
// milliseconds. The day number is truncated toward zero, so the time of day
// of a negative value is the magnitude of its fraction.
struct TDayAndTime {
  int64_t Day;
  int64_t TimeMs;
};

TDayAndTime Split(double value) {
  const double ms = std::round(value * MsPerDay);
  // This coarse check must precede the cast, since converting NaN or a huge double to int64_t is
  // undefined. It allows a day of slack at both ends; the exact limit is tested on the truncated
  // day below.
  if (!std::isfinite(ms) || ms < static_cast<double>(FirstDay - 1) * MsPerDay ||
      ms > static_cast<double>(LastDay + 1) * MsPerDay) {
    throw EConvertError("date-time value out of range");
  }
  const int64_t total = static_cast<int64_t>(ms);
  // For -1.25 the total is -108,000,000 ms: the division gives day -1 and the remainder of the
  // magnitude is 21,600,000 ms, or 06:00.
  const TDayAndTime result{total / MsPerDay, (total < 0 ? -total : total) % MsPerDay};
  if (result.Day < FirstDay || result.Day > LastDay) {
    throw EConvertError("date-time value out of range");
  }
  return result;
}

std::u16string Digits(int value, size_t width) {
  std::u16string text;
  for (char c : std::to_string(value)) text += static_cast<char16_t>(c);
  // The width is a minimum: 5 with width 2 becomes "05", while 12 with width 1 stays "12".
  if (text.size() < width) text.insert(0, width - text.size(), u'0');
  return text;
}

// One field of a format pattern: the pattern text and how to write it.
struct TFormatToken {
  std::u16string_view Text;
  int TDateParts::*Field;
  size_t Width;
};

// The first match wins, so the longer patterns must stand before their one-letter forms; otherwise
// "mm" in March would print "33" instead of "03".
const TFormatToken FormatTokens[] = {
    {u"yyyy", &TDateParts::Year, 4}, {u"mm", &TDateParts::Month, 2},
    {u"dd", &TDateParts::Day, 2},    {u"hh", &TDateParts::Hour, 2},
    {u"nn", &TDateParts::Minute, 2}, {u"ss", &TDateParts::Second, 2},
    {u"m", &TDateParts::Month, 1},   {u"d", &TDateParts::Day, 1},
    {u"h", &TDateParts::Hour, 1},    {u"n", &TDateParts::Minute, 1},
    {u"s", &TDateParts::Second, 1},
};

// A cursor over the text being parsed.
class TScanner {
 public:
  explicit TScanner(std::u16string_view text) : FText(text) {}

  bool AtEnd() const { return FPos == FText.size(); }
  // The NUL returned at the end equals no digit, blank or separator, so the loops and Take stop
  // there without reading past the text.
  char16_t Peek() const { return AtEnd() ? u'\0' : FText[FPos]; }
  bool Take(char16_t c) {
    if (Peek() != c) return false;
    ++FPos;
    return true;
  }
  size_t SkipBlanks() {
    size_t start = FPos;
    while (Peek() == u' ' || Peek() == u'\t') ++FPos;
    return FPos - start;
  }
  // A number of minDigits to maxDigits ASCII digits.
  std::optional<int> Number(size_t minDigits, size_t maxDigits) {
    size_t n = 0;
    int value = 0;
    while (n < maxDigits && Peek() >= u'0' && Peek() <= u'9') {
      value = value * 10 + (FText[FPos++] - u'0');
      ++n;
    }
    // The digits already read stay consumed on failure, so a caller that wants to try another form
    // must restore the scanner itself.
    if (n < minDigits) return std::nullopt;
    return value;
  }

 private:
  std::u16string_view FText;
  size_t FPos = 0;
};

// "yyyy/m/d" or "yyyy-m-d", the separator used the same both times.
bool ParseDate(TScanner& in, TDateParts& parts) {
  auto year = in.Number(4, 4);
  if (!year) return false;
  const char16_t sep = in.Peek();
  if (sep != u'/' && sep != u'-') return false;
  in.Take(sep);
  auto month = in.Number(1, 2);
  if (!month || !in.Take(sep)) return false;
  auto day = in.Number(1, 2);
  if (!day) return false;
  // The fields are stored only after the whole date has been read, so a failed attempt leaves the
  // default date in place for a time alone. Ranges are not checked here.
  parts.Year = *year;
  parts.Month = *month;
  parts.Day = *day;
  return true;
}

// "h:nn" or "h:nn:ss", the hour with one or two digits.
bool ParseTime(TScanner& in, TDateParts& parts) {
  auto hour = in.Number(1, 2);
  if (!hour || !in.Take(u':')) return false;
  auto minute = in.Number(2, 2);
  if (!minute) return false;
  // Starting from 0 lets "9:05" pass without seconds, while "9:05:" fails because a second colon
  // requires two digits.
  std::optional<int> second = 0;
  if (in.Take(u':')) second = in.Number(2, 2);
  if (!second) return false;
  parts.Hour = *hour;
  parts.Minute = *minute;
  parts.Second = *second;
  return true;
}

}  // namespace

double EncodeDateTime(const TDateParts& p) {
  if (!IsValidDate(p.Year, p.Month, p.Day) ||
      !IsValidTime(p.Hour, p.Minute, p.Second, p.MilliSecond)) {
    throw EConvertError("invalid date or time");
  }
  const double date = static_cast<double>(DaysFromCivil(p.Year, p.Month, p.Day) - EpochShift);
  const double time =
      static_cast<double>(((p.Hour * 60 + p.Minute) * 60 + p.Second) * 1000 + p.MilliSecond) /
      MsPerDay;
  // The time must move the value away from zero on days before day 0. For 1899-12-29 06:00 this
  // gives -1 - 0.25 = -1.25; adding would give -0.75, which Split reads as 1899-12-30 18:00.
  return date < 0 ? date - time : date + time;
}

TDateParts DecodeDateTime(double value) {
  const TDayAndTime split = Split(value);
  TDateParts parts;
  CivilFromDays(split.Day + EpochShift, parts);
  int64_t ms = split.TimeMs;
  parts.MilliSecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  parts.Second = static_cast<int>(ms % 60);
  ms /= 60;
  parts.Minute = static_cast<int>(ms % 60);
  parts.Hour = static_cast<int>(ms / 60);
  return parts;
}

int DayOfWeek(double value) {
  // Day 0, 1899-12-30, was a Saturday.
  const int64_t weekday = (Split(value).Day + 6) % 7;
  // The remainder keeps the sign of the dividend: day -7 gives -1, which becomes 6, a Saturday
  // like day 0.
  return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

long double DaysSinceEpoch(double value) {
  // Before day 0 the integral part counts back while the fraction, the time
  // of day, still counts forward from that day's midnight.
  const long double day = std::trunc(static_cast<long double>(value));
  return value < 0 ? day + (day - value) : value;
}

std::u16string FormatDateTime(std::u16string_view pattern, double value) {
  const TDateParts parts = DecodeDateTime(value);
  std::u16string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const TFormatToken* token = nullptr;
    for (const auto& t : FormatTokens) {
      if (pattern.substr(i, t.Text.size()) == t.Text) {
        token = &t;
        break;
      }
    }
    if (token) {
      out += Digits(parts.*(token->Field), token->Width);
      i += token->Text.size();
    } else {
      out += pattern[i++];  // "/" and ":" are this engine's separators already
    }
  }
  return out;
}

bool TryTextToDateTime(std::u16string_view text, double& value) {
  TScanner in(text);
  TDateParts parts;  // a time alone keeps the date 1899-12-30, day 0
  in.SkipBlanks();
  // ParseDate may consume digits before it fails, as with the "12" of "12:30", so the time attempt
  // restarts from this copy.
  TScanner dateStart = in;
  if (ParseDate(in, parts)) {
    // A time needs at least one blank before it, but trailing blanks after a date alone are
    // accepted. Without a blank, leftover text falls through to the AtEnd test and is rejected.
    if (in.SkipBlanks() > 0 && !in.AtEnd() && !ParseTime(in, parts)) return false;
  } else {
    in = dateStart;
    if (!ParseTime(in, parts)) return false;
  }
  in.SkipBlanks();
  if (!in.AtEnd()) return false;
  // Checking here first keeps EncodeDateTime from throwing on something like 2001/02/29, and value
  // is not written until the text has passed.
  if (!IsValidDate(parts.Year, parts.Month, parts.Day) ||
      !IsValidTime(parts.Hour, parts.Minute, parts.Second, 0)) {
    return false;
  }
  value = EncodeDateTime(parts);
  return true;
}

double TextToDateTime(std::u16string_view text) {
  double value = 0;
  if (!TryTextToDateTime(text, value)) {
    throw EConvertError("'" + platform::UnicodeToAnsi(text) + "' is not a valid date and time");
  }
  return value;
}

}  // namespace kiv
