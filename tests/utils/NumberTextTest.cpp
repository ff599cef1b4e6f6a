/*
 * Checks conversions between text and numbers: readers for reals and 32-bit integers, and writers
 * for both kinds. The throwing readers have Try forms that return false and leave the output
 * untouched, and the tests run both on the same bad texts. The real writer rounds to fifteen
 * significant digits, so a round trip is promised for the text and not for the value. The smallest
 * values in its table are those of the 80-bit extended long double, so that test depends on the
 * platform's format.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Errors.h"
#include "Utils/NumberText.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::U;
using test::Utf8;

TEST(TextToReal, ReadsTheRealGrammar) {
  // Digits may be missing on one side of the point, and a lone point reads as 0. A value too small
  // to hold becomes 0 instead of an error. The L suffixes matter, since 0.1 as a double is not the
  // same number as 0.1L.
  const struct {
    const char* Text;
    long double Value;
  } cases[] = {
      {"3", 3},
      {" -2.5 ", -2.5},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1000},
      {"1E-5", 1e-5L},
      {"+7", 7},
      {"-0", 0},
      {"2.5E+2", 250},
      {"  12  ", 12},
      {"0.1", 0.1L},
      {"007", 7},
      {"1e-99999", 0},
      {".", 0},
      {"123456789012345678901234567890", 1.2345678901234567890123456789e29L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TextToReal(U(c.Text)), c.Value);
  }
}

TEST(TextToReal, RejectsEverythingElse) {
  // Only blanks may surround a number, not tabs. Several of these texts, such as "0x10", "inf" and
  // "1e", would be accepted wholly or in part by strtold, so the grammar has to be enforced
  // separately. Overflow is an error here, unlike underflow.
  const char* cases[] = {"",     "abc", "1,000", "1.2.3",   "0x10", "1e",  "1e+", "+",
                         "-",    " ",   "e5",    "1 2",     "1\t",  "\t1", "１",  "1..",
                         "1e5.", "inf", "nan",   "1e99999", "--1",  "1-"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_THROW(TextToReal(U(c)), EConvertError);
    long double value = 42;
    EXPECT_FALSE(TryTextToReal(U(c), value));
    EXPECT_EQ(value, 42);
  }
}

// Values read back from the variables file: beyond the double range, a
// number text gives the largest finite double of its sign.
TEST(TextToReal, SaturatedDoubleKeepsValuesBeyondTheRange) {
  const double largest = std::numeric_limits<double>::max();
  // The largest double written with fifteen digits is 1.79769313486232E308, which is rounded up
  // and lies just beyond the range. Without saturation, that text could not be read back as a
  // finite double.
  const struct {
    const char* Text;
    double Value;
  } cases[] = {
      {"2.5", 2.5},
      {"-3", -3},
      {"1.7976931348623157e308", largest},
      {"1.79769313486232E308", largest},
      {"-1.79769313486232E308", -largest},
      {"1E400", largest},
      {"-1e99999", -largest},
      {"1e-99999", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    double value = 42;
    EXPECT_TRUE(TryTextToDoubleSaturated(U(c.Text), value));
    EXPECT_EQ(value, c.Value);
  }
  // Saturation is for well-formed numbers only; "inf" is still refused.
  for (const char* text : {"", "abc", "inf", "1e", "1,5"}) {
    SCOPED_TRACE(text);
    double value = 42;
    EXPECT_FALSE(TryTextToDoubleSaturated(U(text), value));
    EXPECT_EQ(value, 42);
  }
}

// The host process may switch the C library to a locale with a decimal
// comma; number texts keep ".".
TEST(TextToReal, IgnoresTheProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The copy is needed because a later setlocale call may overwrite the string behind the returned
  // pointer.
  const std::string saved = previous ? previous : "C";
  // The second locale is tried only if the first is not available. A failed call changes nothing,
  // so skipping needs no restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_EQ(TextToReal(u"2.5"), 2.5L);
  EXPECT_EQ(RealToText(2.5L), u"2.5");
  // The locale belongs to the whole process, so leaving it changed would reach the tests that run
  // afterwards.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(TextToInteger, ReadsDecimalAndHex) {
  const struct {
    const char* Text;
    int32_t Value;
  } cases[] = {
      {"42", 42},
      {" -7", -7},
      {"+5", 5},
      {"$1F", 31},
      {"0x1f", 31},
      {"0X1F", 31},
      {"x10", 16},
      {"X10", 16},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$7FFFFFFF", INT32_MAX},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$000000001", 1},
      {"0", 0},
      {"000123", 123},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TextToInteger(U(c.Text)), c.Value);
  }
}

TEST(TextToInteger, RejectsEverythingElse) {
  // A trailing blank is refused although a leading one is accepted, and a sign cannot stand before
  // a hexadecimal prefix. $100000000 would need 33 bits.
  const char* cases[] = {"",           "7 ",  "1.0", "2147483648", "-2147483649",
                         "$100000000", "$",   "0x",  "x",          "+",
                         "-",          "abc", "1e3", "$1G",        "-$1",
                         "+0x1",       "１",  " ",   "0x 1",       "99999999999999999999"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_THROW(TextToInteger(U(c)), EConvertError);
    int32_t value = 42;
    EXPECT_FALSE(TryTextToInteger(U(c), value));
    EXPECT_EQ(value, 42);
  }
}

TEST(RealToText, WritesFifteenSignificantDigits) {
  // Fixed notation covers magnitudes from 0.0001 to below 1E15, and others get an exponent. The
  // choice depends on the rounded value: 999999999999999.5 carries into a sixteenth digit and is
  // written 1E15. Trailing zeros are dropped, which is why the root of 2 shows only fourteen
  // digits, and negative zero loses its sign.
  const struct {
    long double Value;
    const char* Text;
  } cases[] = {
      {0, "0"},
      {-0.0L, "0"},
      {1, "1"},
      {-2, "-2"},
      {10, "10"},
      {2.5L, "2.5"},
      {1.0L / 3, "0.333333333333333"},
      {2.0L / 3, "0.666666666666667"},
      {-2.0L / 3, "-0.666666666666667"},
      {1e15L, "1E15"},
      {1e14L, "100000000000000"},
      {123456789012345.0L, "123456789012345"},
      {1234567890123456.0L, "1.23456789012346E15"},
      {0.0001L, "0.0001"},
      {0.00012345L, "0.00012345"},
      {0.00001L, "1E-5"},
      {1.5e-5L, "1.5E-5"},
      {-1.5e-5L, "-1.5E-5"},
      {0.1L + 0.2L, "0.3"},
      {std::sqrt(2.0L), "1.4142135623731"},
      {3.14159265358979323846L, "3.14159265358979"},
      {0.9999999999999999L, "1"},
      // The 18-digit form is rounded again at the 16th digit: ...94999|66
      // first becomes ...95000 and then carries into a new leading digit.
      {0.9999999999999995L, "1"},
      {0.99999999999999949999L, "1"},
      {0.99999999999999949L, "0.999999999999999"},
      {-0.9999999999999995L, "-1"},
      {999999999999999.5L, "1E15"},
      {-999999999999999.5L, "-1E15"},
      {999999999999999.4L, "999999999999999"},
      {1e15L - 1, "999999999999999"},
      {1e16L, "1E16"},
      // The carry may move a value across the fixed/scientific boundary.
      {9.9999999999999995e-5L, "0.0001"},
      {9.9999999999999949e-5L, "9.99999999999999E-5"},
      {0.001L, "0.001"},
      {0.000123456789012345678L, "0.000123456789012346"},
      {LDBL_MIN, "3.36210314311209E-4932"},
      {LDBL_TRUE_MIN, "3.64519953188247E-4951"},
      {-std::numeric_limits<long double>::max(), "-1.18973149535723E4932"},
      {1e100L, "1E100"},
      {12.5e-10L, "1.25E-9"},
      {std::numeric_limits<long double>::max(), "1.18973149535723E4932"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Utf8(RealToText(c.Value)), c.Text);
  }
  // The long double argument selects the long double overload; as a double, this result would
  // overflow to infinity.
  const std::string e1000 = Utf8(RealToText(std::exp(1000.0L)));
  EXPECT_EQ(e1000.substr(0, 4), "1.97");
  EXPECT_EQ(e1000.substr(e1000.size() - 4), "E434");
}

TEST(RealToText, NonFiniteValuesHaveFixedTexts) {
  EXPECT_EQ(RealToText(std::numeric_limits<long double>::quiet_NaN()), u"NAN");
  EXPECT_EQ(RealToText(std::numeric_limits<long double>::infinity()), u"INF");
  EXPECT_EQ(RealToText(-std::numeric_limits<long double>::infinity()), u"-INF");
}

// What RealToText writes reads back to a value that writes the same text.
TEST(RealToText, ReadsBackToTheSameText) {
  const long double values[] = {1.0L / 3,  -2.0L / 3,     1e15L,
                                1e-5L,     0.1L + 0.2L,   1e-300L,
                                7.25e300L, 12345.678L,    std::sqrt(2.0L),
                                LDBL_MIN,  LDBL_TRUE_MIN, std::numeric_limits<long double>::max()};
  for (long double value : values) {
    const std::u16string text = RealToText(value);
    SCOPED_TRACE(Utf8(text));
    // The texts are compared because fifteen digits do not fix a long double: one third reads back
    // as 0.333333333333333, another number with the same text. The largest long double can take
    // part since its text is rounded down and so stays in range.
    EXPECT_EQ(RealToText(TextToReal(text)), text);
  }
}

TEST(IntegerToText, WritesDecimalDigits) {
  // The smallest 64-bit value has no positive counterpart, so a writer that simply negates its
  // argument would overflow on it.
  const struct {
    int64_t Value;
    const char* Text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {INT32_MAX, "2147483647"},
      {INT32_MIN, "-2147483648"},
      {INT64_MAX, "9223372036854775807"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Utf8(IntegerToText(c.Value)), c.Text);
  }
}

}  // namespace
}  // namespace kiv
