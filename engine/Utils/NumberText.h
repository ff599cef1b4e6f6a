// Number texts: the readers and writers of real and integer numbers that the
// variables file and every numeric tag share, so that a number written by one
// part of the engine reads back the same in another.
//
// Reals are long double (80-bit extended on x86). The decimal separator is
// ".", whatever locale the process runs in. Readers throw kiv::EConvertError
// for a text that is not a number text; the Try forms answer false instead
// and leave `value` alone.
//
// Decided here:
//  - Blanks are U+0020 only.
//  - A real whose mantissa is a lone "." (optionally signed) reads as 0: the
//    grammar asks only for one character of digits and separator together.
//  - A real that overflows long double is not a number text; one that
//    underflows reads as 0 or a subnormal.
//  - Hexadecimal integers take up to 8 significant hex digits (leading zeros
//    are free) as a 32-bit two's-complement value, so "$FFFFFFFF" is -1; a
//    sign is not allowed before a hex prefix.
//  - RealToText writes "NAN", "INF" and "-INF" for values that are not
//    finite; the engine never produces them, but a writer must not fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv {

// Optional blanks, optional sign, digits with at most one "." (at least one
// character together), optional exponent ("E"/"e", optional sign, digits),
// optional blanks; nothing else. «3», « -2.5 », «.5», «5.», «1e3» read;
// «», «abc», «1,000», «1.2.3», «0x10», «1e» do not.
long double TextToReal(std::u16string_view text);
bool TryTextToReal(std::u16string_view text, long double& value);

// The same grammar read into a double, for values the engine wrote and reads
// back: a number text beyond the double range, even beyond long double, reads
// as the largest finite double of its sign. A value near the largest double
// is written with 15 significant digits, which round beyond it
// («1.79769313486232E308»), yet it must not be lost.
bool TryTextToDoubleSaturated(std::u16string_view text, double& value);

// Optional leading blanks, then an optional sign and decimal digits, or "$",
// "x", "X", "0x", "0X" and hexadecimal digits; nothing may follow, not even a
// blank. A decimal value must fit 32 bits signed.
int32_t TextToInteger(std::u16string_view text);
bool TryTextToInteger(std::u16string_view text, int32_t& value);

// General format with 15 significant digits: the value is taken to 18
// significant digits, then rounded half up to 15, trailing zeros dropped;
// fixed notation for decimal exponents -3 to 15 (value = 0.digits * 10^E),
// scientific otherwise. «0.333333333333333», «1E15», «100000000000000»,
// «1E-5», «1.5E-5», «0.0001», «2.5», «-2», «0».
std::u16string RealToText(long double value);

// Decimal digits, a leading "-" when negative.
std::u16string IntegerToText(int64_t value);

}  // namespace kiv
