/*
 * Checks conversions between calendar fields, dates held as a double, and text. The whole part of
 * such a double counts days from 1899-12-30 and the magnitude of its fraction is the time of day,
 * so values below zero do not run evenly along the time line; DaysSinceEpoch turns them into a
 * true distance. The table of known values anchors EncodeDateTime and DecodeDateTime, and later
 * tests use EncodeDateTime to build their inputs and expected values. If that table test fails,
 * failures further down may only be its consequences.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Errors.h"
#include "Utils/DateTime.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::Utf8;

// The time defaults to midnight, so a bare date gives a whole day number. The braces fill
// TDateParts by position and depend on the order of its members.
TDateParts Parts(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return TDateParts{y, mo, d, h, mi, s, ms};
}

// Compares field by field without stopping, so one failure shows every field that differs.
void ExpectParts(const TDateParts& actual, const TDateParts& expected) {
  EXPECT_EQ(actual.Year, expected.Year);
  EXPECT_EQ(actual.Month, expected.Month);
  EXPECT_EQ(actual.Day, expected.Day);
  EXPECT_EQ(actual.Hour, expected.Hour);
  EXPECT_EQ(actual.Minute, expected.Minute);
  EXPECT_EQ(actual.Second, expected.Second);
  EXPECT_EQ(actual.MilliSecond, expected.MilliSecond);
}

// A double and its calendar fields, checked in both directions. For -1.25 the whole part -1 gives
// 1899-12-29 and the quarter gives 06:00, not 18:00 of the day before.
struct KnownValue {
  double value;
  TDateParts parts;
};

// Day numbers checked against the calendar: 1899-12-30 is day 0.
const KnownValue KnownValues[] = {
    {0.0, Parts(1899, 12, 30)},      {1.0, Parts(1899, 12, 31)},
    {2.0, Parts(1900, 1, 1)},        {0.25, Parts(1899, 12, 30, 6)},
    {-1.25, Parts(1899, 12, 29, 6)}, {-1.0, Parts(1899, 12, 29)},
    {25569.0, Parts(1970, 1, 1)},    {36526.5, Parts(2000, 1, 1, 12)},
    {36585.0, Parts(2000, 2, 29)},   {38053.0, Parts(2004, 3, 7)},
    {-693593.0, Parts(1, 1, 1)},     {2958465.0, Parts(9999, 12, 31)},
};

TEST(DateTime, EncodeAndDecodeKnownValues) {
  for (const auto& k : KnownValues) {
    SCOPED_TRACE(k.value);
    EXPECT_DOUBLE_EQ(EncodeDateTime(k.parts), k.value);
    ExpectParts(DecodeDateTime(k.value), k.parts);
  }
}

// Between -1 and 0 the whole part is zero, so such a value names a time on 1899-12-30 itself, as
// its positive twin does.
TEST(DateTime, NegativeValuesCountDaysBackAndKeepTheTimeOfDay) {
  // The time of day of a negative value is the magnitude of its fraction.
  ExpectParts(DecodeDateTime(-0.75), Parts(1899, 12, 30, 18));
  // The whole part -2 gives December 28 and the half gives noon; rounding down to -3 would land a
  // day too early.
  ExpectParts(DecodeDateTime(-2.5), Parts(1899, 12, 28, 12));
  EXPECT_DOUBLE_EQ(EncodeDateTime(Parts(1899, 12, 28, 12)), -2.5);
}

TEST(DateTime, DecodeRoundsToWholeMilliseconds) {
  // 23:59:59.9996 rounds up into the next day.
  ExpectParts(DecodeDateTime(38053.0 + 86399999.6 / 86400000.0), Parts(2004, 3, 8));
  // 1234.4 milliseconds round down to 1 second and 234.
  ExpectParts(DecodeDateTime(38053.0 + 1234.4 / 86400000.0), Parts(2004, 3, 7, 0, 0, 1, 234));
  // This time has no exact binary fraction, so cutting off instead of rounding could give 998
  // milliseconds.
  const double t = EncodeDateTime(Parts(2004, 3, 7, 9, 5, 2, 999));
  ExpectParts(DecodeDateTime(t), Parts(2004, 3, 7, 9, 5, 2, 999));
}

TEST(DateTime, EncodeRejectsWhatDoesNotExist) {
  // Each entry breaks a single field. 1900 is no leap year, being divisible by 100 but not by 400,
  // while 2000 below is one. The limits 24, 60 and 1000 are themselves excluded, so neither 24:00
  // nor a leap second can be encoded.
  const TDateParts bad[] = {
      Parts(2001, 2, 29),
      Parts(1900, 2, 29),
      Parts(2004, 13, 1),
      Parts(2004, 0, 1),
      Parts(2004, 4, 31),
      Parts(0, 1, 1),
      Parts(10000, 1, 1),
      Parts(2004, 1, 1, 24),
      Parts(2004, 1, 1, 0, 60),
      Parts(2004, 1, 1, 0, 0, 60),
      Parts(2004, 1, 1, 0, 0, 0, 1000),
  };
  for (const auto& p : bad) {
    SCOPED_TRACE(testing::Message() << p.Year << "/" << p.Month << "/" << p.Day << " " << p.Hour
                                    << ":" << p.Minute << ":" << p.Second);
    EXPECT_THROW(EncodeDateTime(p), EConvertError);
  }
  EXPECT_NO_THROW(EncodeDateTime(Parts(2000, 2, 29)));
}

TEST(DateTime, DecodeRejectsValuesOutsideTheCalendar) {
  // The first two values lie one day beyond 9999-12-31 and 0001-01-01. NaN compares false with
  // every bound, so a range check has to be phrased in a way that still rejects it.
  for (double v : {2958466.0, -693594.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(v);
    EXPECT_THROW(DecodeDateTime(v), EConvertError);
    EXPECT_THROW(FormatDateTime(u"yyyy", v), EConvertError);
  }
}

TEST(DateTime, DayOfWeek) {
  EXPECT_EQ(DayOfWeek(0.0), 6);                                   // 1899-12-30, a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDateTime(Parts(2004, 3, 7, 9))), 0);  // a Sunday
  EXPECT_EQ(DayOfWeek(EncodeDateTime(Parts(2024, 1, 1))), 1);     // a Monday
  // The weekday comes from the whole part -1, a Friday; rounding -1.75 down to -2 would give
  // Thursday.
  EXPECT_EQ(DayOfWeek(-1.75), 5);                                 // 1899-12-29, a Friday
  EXPECT_EQ(DayOfWeek(EncodeDateTime(Parts(1, 1, 1))), 1);        // a Monday
}

// Differences on this line are true durations, before 1899-12-30 too.
TEST(DateTime, DaysSinceEpoch) {
  // The fraction is added to the whole part even when the value is negative: -2.75 is -2 + 0.75 =
  // -1.25, and -0.5 is 0 + 0.5.
  const struct {
    double Value;
    long double Days;
  } cases[] = {
      {0.0, 0},       {0.25, 0.25}, {38053.5, 38053.5}, {-1.0, -1},
      {-1.25, -0.75}, {-0.5, 0.5},  {-2.75, -1.25},     {-693593.0, -693593},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    // Exact comparison works because the fractions used are quarters and halves, which binary
    // holds exactly.
    EXPECT_EQ(DaysSinceEpoch(c.Value), c.Days);
  }
  // 1899-12-29 00:00 to 06:00 is a quarter of a day, and so is 18:00 to
  // midnight of the next day.
  EXPECT_EQ(DaysSinceEpoch(EncodeDateTime(Parts(1899, 12, 29, 6))) -
                DaysSinceEpoch(EncodeDateTime(Parts(1899, 12, 29))),
            0.25L);
  // 18:00 on December 29 is stored as -1.75 and becomes -0.25 here. Subtracting the stored doubles
  // directly would give 1.75 days.
  EXPECT_EQ(DaysSinceEpoch(EncodeDateTime(Parts(1899, 12, 30))) -
                DaysSinceEpoch(EncodeDateTime(Parts(1899, 12, 29, 18))),
            0.25L);
}

TEST(DateTime, FormatPatterns) {
  // Every field but the year has one digit, so the single and doubled pattern letters give
  // different texts.
  const double now = EncodeDateTime(Parts(2004, 3, 7, 9, 5, 2));
  struct Case {
    std::u16string pattern, expected;
  };
  // Minutes are "n" because "m" is the month. Characters that are no pattern letters are copied as
  // they stand.
  const Case cases[] = {
      {u"yyyy/mm/dd", u"2004/03/07"},
      {u"hh:nn:ss", u"09:05:02"},
      {u"yyyy/mm/dd hh:nn:ss", u"2004/03/07 09:05:02"},
      {u"yyyy", u"2004"},
      {u"m", u"3"},
      {u"d", u"7"},
      {u"h", u"9"},
      {u"n", u"5"},
      {u"s", u"2"},
      {u"m月d日", u"3月7日"},
      {u"[x]", u"[x]"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.pattern));
    EXPECT_EQ(FormatDateTime(c.pattern, now), c.expected);
  }
  EXPECT_EQ(FormatDateTime(u"yyyy/mm/dd", 0.0), u"1899/12/30");
  // The year is padded to four digits, while single letters still write two-digit values in full.
  EXPECT_EQ(FormatDateTime(u"yyyy/m/d h:nn", EncodeDateTime(Parts(12, 11, 10, 23, 59))),
            u"0012/11/10 23:59");
}

TEST(DateTime, TextToDateAcceptedForms) {
  struct Case {
    std::u16string text;
    TDateParts parts;
  };
  // Month, day and hour may have one digit, but minutes and seconds need two. Both date separators
  // are accepted, blanks may surround the text, and any number of them may part date and time.
  const Case cases[] = {
      {u"2004/01/31", Parts(2004, 1, 31)},
      {u"2004/01/02 06:00:00", Parts(2004, 1, 2, 6)},
      {u"2004-01-31", Parts(2004, 1, 31)},
      {u"2004/1/5", Parts(2004, 1, 5)},
      {u"2004-1-05", Parts(2004, 1, 5)},
      {u"2004/1/5 9:05", Parts(2004, 1, 5, 9, 5)},
      {u"2004/1/5 9:05:07", Parts(2004, 1, 5, 9, 5, 7)},
      {u"2004/1/5   23:59:59", Parts(2004, 1, 5, 23, 59, 59)},
      {u"  2004/01/31\t", Parts(2004, 1, 31)},
      {u" 2004/01/31 10:00 ", Parts(2004, 1, 31, 10)},
      {u"2000/02/29", Parts(2000, 2, 29)},
      {u"0001/01/01", Parts(1, 1, 1)},
      {u"9999/12/31 23:59:59", Parts(9999, 12, 31, 23, 59, 59)},
      {u"1899/12/29 06:00", Parts(1899, 12, 29, 6)},
      // A time alone is a time of the day 1899-12-30.
      {u"12:00", Parts(1899, 12, 30, 12)},
      {u" 9:05:07\t", Parts(1899, 12, 30, 9, 5, 7)},
      {u"00:00:00", Parts(1899, 12, 30)},
      {u"23:59:59", Parts(1899, 12, 30, 23, 59, 59)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    // No case yields -1, so a function that reports success without storing a result is caught.
    double value = -1;
    ASSERT_TRUE(TryTextToDateTime(c.text, value));
    EXPECT_DOUBLE_EQ(value, EncodeDateTime(c.parts));
    EXPECT_DOUBLE_EQ(TextToDateTime(c.text), value);
  }
}

TEST(DateTime, TextToDateRejectedForms) {
  // The whole text has to fit the form: a year of exactly four digits, one kind of separator, and
  // nothing left over at the end.
  const std::u16string rejected[] = {
      u"",
      u"   ",
      u"12",  // an hour alone is no time
      u"24:00",
      u"123:00",
      u"12:00 2004/01/01",  // the time after the date only
      u"12:00:00:00",
      u"2001/02/29",  // no such day
      u"2004/13/01",
      u"2004/00/10",
      u"2004/01/00",
      u"2004/04/31",
      u"2004/01/01 25:00",
      u"2004/01/01 12:60",
      u"2004/01/01 12:00:60",
      u"2004/01/01 12",  // an hour alone is no time
      u"2004/01/01 12:5",
      u"2004/01/0112:00",  // no blank between date and time
      u"2004/01-31",       // mixed separators
      u"2004.01.31",
      u"04/01/31",  // two-digit year
      u"0000/01/01",
      u"20040/01/01",
      u"2004/001/01",
      u"2004/01/31x",
      u"2004/01/31 abc",
      u"+2004/01/31",
      u"２００４/０１/３１",  // full-width digits: callers normalise first
  };
  for (const auto& text : rejected) {
    SCOPED_TRACE(Utf8(text));
    double value = 42;
    EXPECT_FALSE(TryTextToDateTime(text, value));
    // On failure the output keeps the caller's value, so a default set beforehand stays valid.
    EXPECT_EQ(value, 42);
    EXPECT_THROW(TextToDateTime(text), EConvertError);
  }
}

TEST(DateTime, DifferencesOfParsedDates) {
  EXPECT_DOUBLE_EQ(TextToDateTime(u"2004/01/31") - TextToDateTime(u"2004/01/01"), 30);
  // One day and six hours are 1.25 days, or 30 hours. Plain subtraction is enough here because
  // both dates lie after 1899-12-30.
  EXPECT_DOUBLE_EQ((TextToDateTime(u"2004/01/02 06:00:00") - TextToDateTime(u"2004/01/01")) * 24,
                   30);
  EXPECT_EQ(FormatDateTime(u"yyyy/mm/dd hh:nn:ss", TextToDateTime(u"2004/3/7 9:05:02")),
            u"2004/03/07 09:05:02");
}

}  // namespace
}  // namespace kiv
