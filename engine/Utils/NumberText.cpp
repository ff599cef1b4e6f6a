// Readers and writers of number texts; see NumberText.h.
#include "Utils/NumberText.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "Errors.h"

namespace kiv {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexValue(char16_t c) {
  if (IsDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Number texts always use ".", whatever locale the host process has set, so
// the conversion runs in the "C" locale.
long double StrToLongDoubleC(const char* text, char** end) {
#if defined(_WIN32)
  // The mingw-w64 runtime has no strtold_l, and its strtold reads the decimal
  // point of the current locale: the "." of the text is given as that point.
  std::string local(text);
  std::replace(local.begin(), local.end(), '.', *localeconv()->decimal_point);
  char* localEnd = nullptr;
  const long double value = std::strtold(local.c_str(), &localEnd);
  *end = const_cast<char*>(text) + (localEnd - local.c_str());
  return value;
#else
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return strtold_l(text, end, cLocale);
#endif
}

// Checks the real-number grammar and copies the number into `out` in the
// form the C library reads ("." alone becomes ".0"). The text's characters
// are all ASCII once accepted, so the copy is exact.
bool ScanReal(std::u16string_view text, std::string& out) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == u' ') ++i;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) out += char(text[i++]);
  const std::size_t mantissaStart = i;
  bool separator = false;
  bool digits = false;
  for (; i < n; ++i) {
    if (IsDigit(text[i])) {
      digits = true;
    } else if (text[i] == u'.' && !separator) {
      separator = true;
    } else {
      break;
    }
    out += char(text[i]);
  }
  if (i == mantissaStart) return false;
  if (!digits) out += '0';
  if (i < n && (text[i] == u'E' || text[i] == u'e')) {
    out += 'e';
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) out += char(text[i++]);
    const std::size_t exponentStart = i;
    for (; i < n && IsDigit(text[i]); ++i) out += char(text[i]);
    if (i == exponentStart) return false;
  }
  while (i < n && text[i] == u' ') ++i;
  return i == n;
}

bool ScanHex(std::u16string_view digits, int32_t& value) {
  if (digits.empty()) return false;
  uint64_t result = 0;
  for (char16_t c : digits) {
    const int digit = HexValue(c);
    if (digit < 0) return false;
    result = result * 16 + uint64_t(digit);
    if (result > 0xFFFFFFFFu) return false;
  }
  value = int32_t(uint32_t(result));
  return true;
}

bool ScanDecimal(std::u16string_view text, int32_t& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
    negative = text[0] == u'-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  const int64_t limit = negative ? int64_t(1) << 31 : (int64_t(1) << 31) - 1;
  int64_t result = 0;
  for (char16_t c : text) {
    if (!IsDigit(c)) return false;
    result = result * 10 + (c - u'0');
    if (result > limit) return false;
  }
  value = int32_t(negative ? -result : result);
  return true;
}

std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// The magnitude as at most 15 significant digits (no trailing zeros) and the
// exponent E with magnitude = 0.digits * 10^E. The 18-digit form is rounded
// a second time, at the 16th digit, so that the noise of extended precision
// (0.1 + 0.2 = 0.300000000000000000011) never shows.
void SignificantDigits(long double magnitude, std::string& digits, int& exponent) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17Le", magnitude);
  const char* p = buffer;
  for (; *p != 'e' && *p != 'E' && *p != '\0'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  exponent = (*p != '\0' ? std::atoi(p + 1) : 0) + 1;

  const bool roundUp = digits.size() > 15 && digits[15] >= '5';
  digits.resize(15, '0');
  if (roundUp) {
    int i = 14;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      ++exponent;
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
}

std::string FixedNotation(const std::string& digits, int exponent) {
  if (exponent <= 0) return "0." + std::string(std::size_t(-exponent), '0') + digits;
  const std::size_t whole = std::size_t(exponent);
  if (digits.size() <= whole) return digits + std::string(whole - digits.size(), '0');
  return digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string ScientificNotation(const std::string& digits, int exponent) {
  std::string text(1, digits[0]);
  if (digits.size() > 1) text.append(1, '.').append(digits, 1);
  return text + "E" + std::to_string(exponent - 1);
}

}  // namespace

bool TryTextToReal(std::u16string_view text, long double& value) {
  std::string number;
  if (!ScanReal(text, number)) return false;
  char* end = nullptr;
  const long double result = StrToLongDoubleC(number.c_str(), &end);
  // Overflow is an error; underflow quietly gives 0 or a subnormal.
  if (std::isinf(result)) return false;
  value = result;
  return true;
}

bool TryTextToDoubleSaturated(std::u16string_view text, double& value) {
  std::string number;
  if (!ScanReal(text, number)) return false;
  char* end = nullptr;
  const long double result = StrToLongDoubleC(number.c_str(), &end);
  constexpr long double largest = std::numeric_limits<double>::max();
  value = std::fabs(result) > largest
              ? std::copysign(std::numeric_limits<double>::max(), static_cast<double>(result))
              : static_cast<double>(result);
  return true;
}

long double TextToReal(std::u16string_view text) {
  long double value = 0;
  if (!TryTextToReal(text, value)) throw EConvertError("not a valid floating point value");
  return value;
}

bool TryTextToInteger(std::u16string_view text, int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  text.remove_prefix(i);
  if (text.starts_with(u"0x") || text.starts_with(u"0X")) return ScanHex(text.substr(2), value);
  if (text.starts_with(u'$') || text.starts_with(u'x') || text.starts_with(u'X'))
    return ScanHex(text.substr(1), value);
  return ScanDecimal(text, value);
}

int32_t TextToInteger(std::u16string_view text) {
  int32_t value = 0;
  if (!TryTextToInteger(text, value)) throw EConvertError("not a valid integer value");
  return value;
}

std::u16string RealToText(long double value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value > 0 ? u"INF" : u"-INF";
  if (value == 0) return u"0";
  std::string digits;
  int exponent = 0;
  SignificantDigits(std::fabs(value), digits, exponent);
  std::string text = exponent >= -3 && exponent <= 15 ? FixedNotation(digits, exponent)
                                                      : ScientificNotation(digits, exponent);
  return Widen(value < 0 ? "-" + text : text);
}

std::u16string IntegerToText(int64_t value) { return Widen(std::to_string(value)); }

}  // namespace kiv
