// Number texts: the readers and writers of real and integer numbers that the
// variables file and every numeric tag share, so that a number written by one
// part of the engine reads back the same in another.
//
// Reals are long double (80-bit extended on x86). The decimal separator is
// ".". Readers throw kiv::EConvertError for a text that is not a number text.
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

// Optional leading blanks, then an optional sign and decimal digits, or "$",
// "x", "X", "0x", "0X" and hexadecimal digits; nothing may follow. A decimal
// value must fit 32 bits signed.
int32_t TextToInteger(std::u16string_view text);
bool TryTextToInteger(std::u16string_view text, int32_t& value);

// General format with 15 significant digits: «0.333333333333333», «1E15»,
// «100000000000000», «1E-5», «0.0001», «2.5», «-2».
std::u16string RealToText(long double value);

// Decimal digits, a leading "-" when negative.
std::u16string IntegerToText(int64_t value);

}  // namespace kiv
