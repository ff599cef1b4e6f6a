// Arithmetic tags: the four operations, integer quotient and remainder,
// powers, logarithms, trigonometry, rounding, MAX, MIN and PI.
//
// Operands are read from N (so full-width digits count) with TextToReal or
// TextToInteger, results written with RealToText or IntegerToText. Reals are
// long double, the 80-bit extended format of x86 (64-bit significand), from
// reading the operands to writing the result; on a platform whose long double
// is plain double, results beyond the double range (EXP:1000) fail as
// overflows instead.
//
// A tag fails (throws ETessalTagFailure, so the engine gives it the empty
// value) on an operand that does not read, an invalid operation, a division
// by zero or an overflow.
// Every real computation runs with the floating-point error conditions
// cleared before and tested after, and no NaN or infinity ever becomes a
// text. Underflow is no error: a result too small becomes subnormal or 0.
//
// Choices made here:
// - FLOOR: and CEIL: fail when the result does not fit 32 bits signed, like
//   the other 32-bit integer results.
// - SIN:, COS: and TAN: fail for arguments of magnitude 2^63 or more, where
//   the result would be mere noise of the argument's last bits.
// - % fails for -2147483648 % -1 as \ does: both divide the two integers and
//   that quotient does not fit 32 bits.
// - ^ with a negative integral exponent raises the base to the magnitude
//   first, so 10^-5000 fails: 10^5000 overflows the format on the way.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string_view>

#include "Character/Script/Tag.h"
#include "Errors.h"
#include "Utils/NumberText.h"

namespace kiv::tags {
namespace {

using Real = long double;

// WebAssembly keeps no floating-point error flags; there a failed computation
// shows only in its result (NaN or infinity), which Checked tests as well.
#if defined(FE_INVALID)
constexpr int FloatErrors = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
#else
constexpr int FloatErrors = 0;
#endif

[[noreturn]] void Fail(const char* why) { throw ETessalTagFailure(why); }

Real ReadReal(std::u16string_view text) {
  Real value = TextToReal(text);
  if (!std::isfinite(value)) Fail("number out of range");
  return value;
}

// Runs one real computation with the error conditions cleared first and
// tested after. The volatile result keeps the computation ahead of the test.
template <class F>
Real Checked(F compute) {
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile Real result = compute();
  if (std::fetestexcept(FloatErrors) != 0) Fail("floating-point error");
  if (!std::isfinite(result)) Fail("no finite result");
  return result;
}

std::u16string WriteReal(Real value) {
  // -0 (from SIN:-0, or an underflowing negative) is written as 0.
  return RealToText(value == 0 ? Real{0} : value);
}

// x of a one-operand tag: everything after its keyword (colon included).
Real Operand(const TTag& tag, std::u16string_view keyword) {
  return ReadReal(From(tag.N, static_cast<int>(keyword.size()) + 1));
}

// a and b of a two-operand tag, a read first.
struct TPair {
  Real A, B;
};

TPair RealPair(const TTag& tag, int keywordLength) {
  Real a = ReadReal(Sub(tag.N, keywordLength + 1, tag.P - 1));
  Real b = ReadReal(From(tag.N, tag.P + 1));
  return {a, b};
}

struct TIntPair {
  int32_t A, B;
};

TIntPair IntegerPair(const TTag& tag) {
  int32_t a = TextToInteger(Sub(tag.N, 2, tag.P - 1));
  int32_t b = TextToInteger(From(tag.N, tag.P + 1));
  if (b == 0) Fail("division by zero");
  if (a == std::numeric_limits<int32_t>::min() && b == -1) Fail("quotient beyond 32 bits");
  return {a, b};
}

template <class F>
std::u16string OneOperand(const TTag& tag, std::u16string_view keyword, F f) {
  Real x = Operand(tag, keyword);
  return WriteReal(Checked([&] { return f(x); }));
}

template <class F>
std::u16string TwoOperands(const TTag& tag, int keywordLength, F f) {
  TPair p = RealPair(tag, keywordLength);
  return WriteReal(Checked([&] { return f(p.A, p.B); }));
}

// Trigonometry of a huge argument depends only on its last bits: refused.
template <class F>
std::u16string Trigonometric(const TTag& tag, std::u16string_view keyword, F f) {
  return OneOperand(tag, keyword, [f](Real x) {
    if (std::fabs(x) >= 0x1p63L) Fail("argument too large");
    return f(x);
  });
}

// An integral real result as a whole number within [min, max].
template <class Int>
std::u16string WriteWhole(Real value) {
  // -2^(bits-1) and 2^(bits-1), both exact in the 64-bit significand.
  constexpr Real Low = static_cast<Real>(std::numeric_limits<Int>::min());
  constexpr Real High = -Low;  // exclusive
  if (!(value >= Low && value < High)) Fail("integer out of range");
  return IntegerToText(static_cast<Int>(value));
}

// Floor (step -1) or ceiling (step +1) from the truncated integer part.
std::u16string FloorOrCeil(const TTag& tag, std::u16string_view keyword, int step) {
  Real x = Operand(tag, keyword);
  Real whole = std::trunc(x);
  Real fraction = x - whole;
  if ((step < 0 && fraction < 0) || (step > 0 && fraction > 0)) whole += step;
  return WriteWhole<int32_t>(whole);
}

// a to the non-negative integral power n, by repeated squaring from 1. The
// base is not squared past the last bit, so no needless overflow.
Real IntegralPower(Real a, uint32_t n) {
  Real result = 1;
  while (n != 0) {
    if (n & 1) result *= a;
    n >>= 1;
    if (n != 0) a *= a;
  }
  return result;
}

// The tests in their fixed order: exponent 0, base 0, integral exponent
// within 32 bits, then e^(b ln a) (a negative base fails there).
Real PowerOf(Real a, Real b) {
  if (b == 0) return 1;
  if (a == 0 && b > 0) return 0;
  if (b == std::trunc(b) && std::fabs(b) <= 2147483647.0L) {
    Real power = IntegralPower(a, static_cast<uint32_t>(std::fabs(b)));
    return b > 0 ? power : 1 / power;
  }
  return std::exp(b * std::log(a));
}

}  // namespace

std::u16string Add(const TTag& tag) {
  return TwoOperands(tag, 1, [](Real a, Real b) { return a + b; });
}
std::u16string Subtract(const TTag& tag) {
  return TwoOperands(tag, 1, [](Real a, Real b) { return a - b; });
}
std::u16string Multiply(const TTag& tag) {
  return TwoOperands(tag, 1, [](Real a, Real b) { return a * b; });
}
std::u16string Divide(const TTag& tag) {
  return TwoOperands(tag, 1, [](Real a, Real b) {
    if (b == 0) Fail("division by zero");
    return a / b;
  });
}
std::u16string Power(const TTag& tag) { return TwoOperands(tag, 1, PowerOf); }

std::u16string IntDivide(const TTag& tag) {
  TIntPair p = IntegerPair(tag);
  return IntegerToText(p.A / p.B);
}
std::u16string Remainder(const TTag& tag) {
  TIntPair p = IntegerPair(tag);
  return IntegerToText(p.A % p.B);
}

std::u16string Max(const TTag& tag) {
  return TwoOperands(tag, 3, [](Real a, Real b) { return a > b ? a : b; });
}
std::u16string Min(const TTag& tag) {
  return TwoOperands(tag, 3, [](Real a, Real b) { return a < b ? a : b; });
}
// log2(b) / log2(a): base 1 divides by zero, a logarithm of 0 is a division
// by zero and of a negative number invalid; all of them fail.
std::u16string Log(const TTag& tag) {
  return TwoOperands(tag, 3, [](Real a, Real b) {
    if (a <= 0 || b <= 0 || a == 1) Fail("logarithm undefined");
    return std::log2(b) / std::log2(a);
  });
}

std::u16string Abs(const TTag& tag) {
  return OneOperand(tag, u"ABS:", [](Real x) { return std::fabs(x); });
}
std::u16string Exp(const TTag& tag) {
  return OneOperand(tag, u"EXP:", [](Real x) { return std::exp(x); });
}
std::u16string Sqr(const TTag& tag) {
  return OneOperand(tag, u"SQR:", [](Real x) { return x * x; });
}
std::u16string Sqrt(const TTag& tag) {
  return OneOperand(tag, u"SQRT:", [](Real x) {
    if (x < 0) Fail("square root of a negative number");
    return std::sqrt(x);
  });
}
std::u16string ArcTan(const TTag& tag) {
  return OneOperand(tag, u"ARCTAN:", [](Real x) { return std::atan(x); });
}

// Arcsine and arccosine through the two-argument arctangent; |x| > 1 leaves
// no real square root and fails.
std::u16string ArcSin(const TTag& tag) {
  return OneOperand(tag, u"ARCSIN:", [](Real x) {
    if (std::fabs(x) > 1) Fail("outside -1 to 1");
    return std::atan2(x, std::sqrt(1 - x * x));
  });
}
std::u16string ArcCos(const TTag& tag) {
  return OneOperand(tag, u"ARCCOS:", [](Real x) {
    if (std::fabs(x) > 1) Fail("outside -1 to 1");
    return std::atan2(std::sqrt(1 - x * x), x);
  });
}

std::u16string Sin(const TTag& tag) {
  return Trigonometric(tag, u"SIN:", [](Real x) { return std::sin(x); });
}
std::u16string Cos(const TTag& tag) {
  return Trigonometric(tag, u"COS:", [](Real x) { return std::cos(x); });
}
std::u16string Tan(const TTag& tag) {
  return Trigonometric(tag, u"TAN:", [](Real x) { return std::tan(x); });
}

std::u16string Pi(const TTag&) { return WriteReal(std::numbers::pi_v<Real>); }

// Halves away from zero: x + 0.5 (or x - 0.5) truncated.
std::u16string Round(const TTag& tag) {
  Real x = Operand(tag, u"ROUND:");
  return WriteWhole<int64_t>(Checked([&] { return std::trunc(x >= 0 ? x + 0.5L : x - 0.5L); }));
}
std::u16string Trunc(const TTag& tag) {
  Real x = Operand(tag, u"TRUNC:");
  return WriteWhole<int64_t>(std::trunc(x));
}
std::u16string Floor(const TTag& tag) { return FloorOrCeil(tag, u"FLOOR:", -1); }
std::u16string Ceil(const TTag& tag) { return FloorOrCeil(tag, u"CEIL:", +1); }

}  // namespace kiv::tags
