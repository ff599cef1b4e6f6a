// The arithmetic tags, called directly with a tag built from its text, and a
// few of them through the expansion engine.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Character/Script/CharacterState.h"
#include "Character/Script/ExpandScript.h"
#include "Character/Script/Tag.h"
#include "Utils/TextUtils.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::U;
using test::Utf8;

// The value of one tag, or nullopt when the handler fails.
std::optional<std::u16string> Evaluate(TTagHandler handler, const std::u16string& r) {
  TCharacterState state;
  // Handlers receive both the raw text and this normalized one, in which full-width digits have
  // become plain ones.
  std::u16string n = NormalizeText(r);
  auto bar = n.find(u'|');
  // p counts from 1 so that 0 can mean no bar: "+1|2" has its bar at index 2 and gives 3, while
  // "MAX3" gives 0.
  int p = bar == std::u16string::npos ? 0 : static_cast<int>(bar) + 1;
  TTag tag{state, r, n, static_cast<int>(n.size()), p, 0.0};
  try {
    return handler(tag);
  } catch (...) {
    // Any exception counts as failure, so a table row can require that a tag fails but not which
    // exception it throws.
    return std::nullopt;
  }
}

struct TCase {
  TTagHandler Handler;
  const char* Text;      // the tag text R, without braces
  const char* Expected;  // nullptr: the tag fails
};

void RunTable(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    std::optional<std::u16string> value = Evaluate(c.Handler, U(c.Text));
    if (c.Expected == nullptr) {
      // The message is built only when the expectation fails, which means value holds a text, so
      // the dereference is valid there.
      EXPECT_FALSE(value.has_value()) << "gave " << Utf8(*value);
    } else {
      // ASSERT leaves RunTable at once: the next line cannot read an empty optional, but the
      // remaining rows of the table are skipped too.
      ASSERT_TRUE(value.has_value()) << "failed";
      EXPECT_EQ(Utf8(*value), c.Expected);
    }
  }
}

using namespace tags;

// The first character is the operator and operand a runs from there to the bar, so "--2|3" is -2 -
// 3 = -5. An empty operand fails instead of counting as 0.
TEST(ArithmeticTags, RealOperators) {
  RunTable({
      {Add, "+1|2", "3"},
      {Subtract, "-1|2", "-1"},
      {Subtract, "--2|3", "-5"},
      {Multiply, "*2.5|4", "10"},
      {Multiply, "* 2 |3", "6"},
      {Divide, "/1|3", "0.333333333333333"},
      {Divide, "/2|3", "0.666666666666667"},
      {Add, "+0.1|0.2", "0.3"},
      {Add, "+1e3|1", "1001"},
      {Add, "+１|２", "3"},      // full-width digits count through N
      {Add, "+1|2|3", nullptr},  // b is everything after the first bar
      {Add, "+1|abc", nullptr},
      {Add, "+|1", nullptr},
      {Add, "+1|", nullptr},
      {Add, "+1e5000|1", nullptr},
      {Divide, "/1|0", nullptr},
      {Divide, "/0|0", nullptr},
      {Multiply, "*1e4000|1e4000", nullptr},
  });
}

// Division truncates toward zero and the remainder takes the sign of the dividend: -7 = -2 x 3 -
// 1, so "%-7|3" gives -1. A leading $ marks hexadecimal, so $10 is 16 and half of it 8. Operands
// and quotient must fit 32 signed bits; -2147483648 / -1 would be 2147483648, so both tags must
// refuse that pair.
TEST(ArithmeticTags, IntegerQuotientAndRemainder) {
  RunTable({
      {IntDivide, "\\7|2", "3"},
      {IntDivide, "\\ 7|2", "3"},
      {IntDivide, "\\-7|2", "-3"},
      {IntDivide, "\\$10|2", "8"},
      {IntDivide, "\\-2147483648|1", "-2147483648"},
      {Remainder, "%7|3", "1"},
      {Remainder, "%-7|3", "-1"},
      {Remainder, "%7|-3", "1"},
      {IntDivide, "\\7 |2", nullptr},  // an integer operand may not end with a blank
      {IntDivide, "\\7.0|2", nullptr},
      {IntDivide, "\\2147483648|2", nullptr},
      {IntDivide, "\\7|0", nullptr},
      {Remainder, "%7|0", nullptr},
      {IntDivide, "\\-2147483648|-1", nullptr},
      {Remainder, "%-2147483648|-1", nullptr},
  });
}

// A whole negative exponent is taken as 1 / a^|b|, so "^-2|-3" is 1 / -8 = -0.125, and it fails
// when a^|b| overflows even though the true result is merely tiny. A fractional exponent goes
// through the logarithm and needs a base that is not negative.
TEST(ArithmeticTags, Power) {
  RunTable({
      {Power, "^2|10", "1024"},
      {Power, "^2|0.5", "1.4142135623731"},
      {Power, "^0|0", "1"},
      {Power, "^0|5", "0"},
      {Power, "^-2|3", "-8"},
      {Power, "^2|-2", "0.25"},
      {Power, "^10|14", "100000000000000"},
      {Power, "^10|15", "1E15"},
      {Power, "^2|2147483647", nullptr},  // overflow
      {Power, "^10|-5000", nullptr},      // 10^5000 overflows before 1 / 10^5000
      {Power, "^2|-16400", nullptr},
      {Power, "^10|-5000.5", "0"},  // e^(b ln a) merely underflows
      {Power, "^10|-3", "0.001"},
      {Power, "^-2|-3", "-0.125"},
      {Power, "^4|-0.5", "0.5"},
      {Power, "^1|1e10", "1"},       // beyond 32 bits: e^(b ln a)
      {Power, "^-1|1e10", nullptr},  // ... where a negative base fails
      {Power, "^0|1e10", "0"},
      {Power, "^-0|-1", nullptr},
      {Power, "^-8|0.5", nullptr},
      {Power, "^0|-1", nullptr},
      {Power, "^0|-0.5", nullptr},
      {Power, "^10|5000.5", nullptr},
  });
}

// LOG takes the base first: "LOG2|8" is 3 because 2^3 = 8. Base 1 must fail for every b, since ln
// 1 = 0 would be the divisor.
TEST(ArithmeticTags, MaxMinLog) {
  RunTable({
      {Max, "MAX3|-5", "3"},
      {Min, "MIN3|-5", "-5"},
      {Max, "MAX2|2", "2"},
      {Log, "LOG2|8", "3"},
      {Log, "LOG10|1000", "3"},
      {Log, "LOG1|5", nullptr},
      {Log, "LOG1|1", nullptr},
      {Log, "LOG0|5", nullptr},
      {Log, "LOG2|0", nullptr},
      {Log, "LOG-2|8", nullptr},
      {Log, "LOG2|-8", nullptr},
      {Max, "MAX3", nullptr},  // no bar: no operand b
  });
}

// The result of EXP:1000 lies beyond the range of a 64-bit double, about 1.8E308, so a narrower
// type would break that row. Underflow gives 0 while overflow fails. Trailing zeros are dropped:
// half of pi to 15 digits is 1.57079632679490 and is written 1.5707963267949.
TEST(ArithmeticTags, OneOperandFunctions) {
  RunTable({
      {Sqrt, "SQRT:2", "1.4142135623731"},
      {Sqrt, "SQRT:0", "0"},
      {Sqrt, "SQRT:-1", nullptr},
      {Sqr, "SQR:3", "9"},
      {Sqr, "SQR:1e3000", nullptr},
      {Abs, "ABS:-2.5", "2.5"},
      {Abs, "ABS:", nullptr},
      {Abs, "ABS:x", nullptr},
      {Exp, "EXP:1", "2.71828182845905"},
      {Exp, "EXP:1000", "1.97007111401705E434"},
      {Exp, "EXP:-20000", "0"},
      {Exp, "EXP:20000", nullptr},
      {Pi, "PI", "3.14159265358979"},
      {Sin, "SIN:0", "0"},
      {Sin, "SIN:-0", "0"},
      {Cos, "COS:0", "1"},
      {Tan, "TAN:0", "0"},
      {Sin, "SIN:1e19", nullptr},
      {Cos, "COS:-1e19", nullptr},
      {Tan, "TAN:1e19", nullptr},
      {ArcTan, "ARCTAN:1", "0.785398163397448"},
      {ArcSin, "ARCSIN:1", "1.5707963267949"},
      {ArcSin, "ARCSIN:-0.5", "-0.523598775598299"},
      {ArcCos, "ARCCOS:-1", "3.14159265358979"},
      {ArcCos, "ARCCOS:1", "0"},
      {ArcSin, "ARCSIN:1.5", nullptr},
      {ArcCos, "ARCCOS:-1.0001", nullptr},
  });
}

TEST(ArithmeticTags, Rounding) {
  RunTable({
      {Round, "ROUND:2.5", "3"},
      {Round, "ROUND:-2.5", "-3"},
      {Round, "ROUND:0.49", "0"},
      {Round, "ROUND:9e18", "9000000000000000000"},
      {Round, "ROUND:1e19", nullptr},
      {Trunc, "TRUNC:-2.7", "-2"},
      {Trunc, "TRUNC:-9223372036854775808", "-9223372036854775808"},
      {Trunc, "TRUNC:9223372036854775808", nullptr},
      {Floor, "FLOOR:-2.5", "-3"},
      {Floor, "FLOOR:2", "2"},
      {Ceil, "CEIL:2.1", "3"},
      {Ceil, "CEIL:-2.1", "-2"},
      {Floor, "FLOOR:-2147483648", "-2147483648"},
      {Floor, "FLOOR:-2147483647.5", "-2147483648"},
      {Floor, "FLOOR:-2147483648.5", nullptr},
      {Ceil, "CEIL:2147483646.5", "2147483647"},
      {Ceil, "CEIL:2147483647.5", nullptr},
      {Floor, "FLOOR:1e10", nullptr},
  });
}

// Results go through the shared 15-digit writer.
TEST(ArithmeticTags, NumberTexts) {
  // Sixteen integer digits are one too many for plain notation, so the value is rounded to 15
  // digits and gets an exponent. On the small side 0.0001 stays plain and 0.00001 becomes 1E-5.
  RunTable({
      {Add, "+123456789012345|0", "123456789012345"},
      {Add, "+1234567890123456|0", "1.23456789012346E15"},
      {Divide, "/1|10000", "0.0001"},
      {Divide, "/1|100000", "1E-5"},
      {Multiply, "*1.5|1E-5", "1.5E-5"},
      {Add, "+1.5e-5|0", "1.5E-5"},
      {Subtract, "-0.3|0.1", "0.2"},
  });
}

// The failure and success paths as the engine shows them: a failing tag at
// the top level stays as a remnant, three levels down it vanishes.
TEST(ArithmeticTags, ThroughExpansion) {
  // Inner tags are replaced first: "{*{+1|2}|{-5|1}}" becomes "{*3|4}" and then 12.
  struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"{+1|2}", "3"},
      {"{*{+1|2}|{-5|1}}", "12"},
      {"{+1|abc}", "{+1|abc}"},
      {"{A{B{+1|abc}}}", "{A{B}}"},
      {"{+1}", "{+1}"},
      {"{ROUND:{/7|2}}", "4"},
      {"{PI}", "3.14159265358979"},
      {"{ＲＯＵＮＤ:－２．５}", "-3"},  // operands come from N
      {"{^10|14}", "100000000000000"},
      {"{EXP:1000}", "1.97007111401705E434"},
      {"{%-7|3}", "-1"},
      {"{\\7 |2}", "{\\7 |2}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // A fresh state for each script keeps one case from influencing the next.
    TCharacterState state;
    EXPECT_EQ(Utf8(ExpandScript(state, U(c.Text))), c.Expected);
  }
}

}  // namespace
}  // namespace kiv
