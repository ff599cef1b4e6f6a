// Condition, flag and variable tags: truth values, selection, comparisons,
// the LIKE pattern test, and the character's text variables (MEMO), numeric
// variables (COUNT) and flags (FLAG).
//
// Every handler reads its operands before it changes anything, so a failing
// tag (an unreadable number or date, a variable number outside 0 to 99)
// leaves the variables as they were. A COUNT result beyond the range of the
// double-precision numeric variables is a failure too. Truth values, numbers
// and dates are read from N, so case and width do not matter; texts that are
// kept or returned (IFTRUE, IFFALSE, MEMO) come from R, as written.
//
// ISSAMED reads its dates with TryTextToDateTime, the reader DATEDIFF uses
// too: it accepts what DATE and NOW write ("yyyy/mm/dd", "yyyy/mm/dd
// hh:nn:ss") and the further forms documented in DateTime.cpp.
#include <cmath>

#include "Character/Script/CharacterState.h"
#include "Character/Script/Tag.h"
#include "Errors.h"
#include "Utils/DateTime.h"
#include "Utils/NumberText.h"
#include "Utils/TextUtils.h"
#include "pattern/Pattern.h"

namespace kiv::tags {
namespace {

const std::u16string kTrue = u"TRUE";

// The two characters at `at` (1-based) as a variable number 0..99.
int VariableNumber(const TTag& tag, int at) {
  const int32_t nn = TextToInteger(Sub(tag.N, at, at + 1));
  if (nn < 0 || nn >= TCharacterState::kVariableCount) {
    throw ETessalTagFailure("variable number out of range");
  }
  return nn;
}

// Four characters of N starting at `at` spell TRUE; nothing after them counts.
bool FourAreTrue(const TTag& tag, int at) { return Sub(tag.N, at, at + 3) == kTrue; }

// Reads a = N[aFrom..P-1] and b = N[P+1..] as numbers; fails when one does not read.
template <typename TCompare>
std::u16string CompareNumbers(const TTag& tag, int aFrom, TCompare compare) {
  const long double a = TextToReal(Sub(tag.N, aFrom, tag.P - 1));
  const long double b = TextToReal(From(tag.N, tag.P + 1));
  return BooleanToText(compare(a, b));
}

// NumVar holds doubles: a sum or operand beyond their range would be stored as
// infinity, written "INF" and lost when the variables file is read back, so
// it fails instead and the variable keeps its value.
double StoredNumber(long double value) {
  const double stored = static_cast<double>(value);
  if (!std::isfinite(stored)) throw ETessalTagFailure("number out of range");
  return stored;
}

double ReadDate(const std::u16string& text) {
  double value = 0;
  if (!TryTextToDateTime(text, value)) throw ETessalTagFailure("not a date");
  return value;
}

}  // namespace

std::u16string IfTrue(const TTag& tag) { return Sub(tag.R, 7, tag.P - 1); }

std::u16string IfFalse(const TTag& tag) { return From(tag.R, tag.P + 1); }

std::u16string IsSameD(const TTag& tag) {
  const std::u16string s = From(tag.N, 8);
  const TDateParts a = DecodeDateTime(ReadDate(GetField(s, u'|', 0)));
  const TDateParts b = DecodeDateTime(ReadDate(GetField(s, u'|', 1)));
  if (tag.N[6] != u'D') return {};
  return BooleanToText(a.Month == b.Month && a.Day == b.Day);
}

std::u16string NotTrue(const TTag&) { return BooleanToText(false); }

std::u16string NotFalse(const TTag&) { return BooleanToText(true); }

std::u16string And(const TTag& tag) {
  return BooleanToText(FourAreTrue(tag, 4) && FourAreTrue(tag, tag.P + 1));
}

std::u16string Or(const TTag& tag) {
  return BooleanToText(FourAreTrue(tag, 3) || FourAreTrue(tag, tag.P + 1));
}

std::u16string Xor(const TTag& tag) {
  return BooleanToText(FourAreTrue(tag, 4) != FourAreTrue(tag, tag.P + 1));
}

std::u16string Eq(const TTag& tag) {
  return BooleanToText(Sub(tag.N, 3, tag.P - 1) == From(tag.N, tag.P + 1));
}

std::u16string Ne(const TTag& tag) {
  return BooleanToText(Sub(tag.N, 3, tag.P - 1) != From(tag.N, tag.P + 1));
}

std::u16string EqualNumber(const TTag& tag) {
  return CompareNumbers(tag, 3, [](long double a, long double b) { return a == b; });
}

std::u16string NotEqualNumber(const TTag& tag) {
  return CompareNumbers(tag, 3, [](long double a, long double b) { return a != b; });
}

std::u16string GreaterEqual(const TTag& tag) {
  return CompareNumbers(tag, 3, [](long double a, long double b) { return a >= b; });
}

std::u16string LessEqual(const TTag& tag) {
  return CompareNumbers(tag, 3, [](long double a, long double b) { return a <= b; });
}

std::u16string Greater(const TTag& tag) {
  return CompareNumbers(tag, 2, [](long double a, long double b) { return a > b; });
}

std::u16string Less(const TTag& tag) {
  return CompareNumbers(tag, 2, [](long double a, long double b) { return a < b; });
}

// A malformed pattern is no match; any other failure of the matcher fails
// the tag.
std::u16string Like(const TTag& tag) {
  const std::u16string text = Sub(tag.N, 5, tag.P - 1);
  pattern::TbmRExp matcher(ExpandDigitWildcard(From(tag.N, tag.P + 1)));
  if (tag.MatchWork != nullptr) {
    const int64_t work = static_cast<int64_t>(text.size() + 1) *
                         static_cast<int64_t>(matcher.GetPattern().size() + 1);
    if (work > *tag.MatchWork) throw ETessalTagFailure("pattern-matching bound reached");
    *tag.MatchWork -= work;
  }
  try {
    return BooleanToText(matcher.Search(text));
  } catch (const pattern::EbmREToken&) {
    return BooleanToText(false);
  }
}

std::u16string Memo(const TTag& tag) {
  std::u16string& variable = tag.Character.TextVar[VariableNumber(tag, 5)];
  if (tag.L == 6) return variable;
  switch (tag.N[6]) {
    case u':':
      variable = From(tag.R, 8);
      break;
    case u'+':
      variable += From(tag.R, 8);
      break;
    case u'C':
      if (tag.L == 7) variable.clear();
      break;
    default:
      break;
  }
  return {};
}

std::u16string Count(const TTag& tag) {
  double& variable = tag.Character.NumVar[VariableNumber(tag, 6)];
  if (tag.L == 7) return RealToText(variable);
  const char16_t op = tag.N[7];
  const bool byOne = tag.L == 9 && tag.N[8] == op;
  switch (op) {
    case u'+':
      variable = StoredNumber(variable + (byOne ? 1 : TextToReal(From(tag.N, 9))));
      break;
    case u'-':
      variable = StoredNumber(variable - (byOne ? 1 : TextToReal(From(tag.N, 9))));
      break;
    case u':':
      variable = StoredNumber(TextToReal(From(tag.N, 9)));
      break;
    default:
      break;
  }
  return {};
}

std::u16string Flag(const TTag& tag) {
  bool& variable = tag.Character.FlagVar[VariableNumber(tag, 5)];
  if (tag.L == 6) return BooleanToText(variable);
  if (tag.N[6] == u'!') {
    variable = !variable;
  } else if (tag.N[6] == u':') {
    const std::u16string operand = From(tag.N, 8);
    if (operand == u"TRUE") variable = true;
    if (operand == u"FALSE") variable = false;
  }
  return {};
}

}  // namespace kiv::tags
