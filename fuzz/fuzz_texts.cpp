// The text utilities that every file and tag relies on: number texts, comma
// text, normalisation, dates and the code page conversion.
//
// Input: a mode byte choosing the surface, then the bytes it reads (code page
// 932 text, raw UTF-16 units or a raw double). Checked on every input:
//  - a number the engine writes reads back, and writing it again gives the
//    same text; an integer read is written back to the same value;
//  - comma text: the fields, written back quoted and joined by commas, split
//    into the same fields;
//  - normalisation keeps the length and is idempotent;
//  - a date that is read, written and read again gives the same date; a
//    value that decodes encodes back to the same parts;
//  - code page 932 to UTF-16 and back round-trips wherever Windows' code
//    page 932 does: text the engine decoded encodes and decodes to itself,
//    and bytes the engine encoded decode and encode to themselves.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Errors.h"
#include "FuzzSupport.h"
#include "Utils/CommaText.h"
#include "Utils/DateTime.h"
#include "Utils/NumberText.h"
#include "Utils/TextUtils.h"

namespace {

using namespace kiv;

std::string Narrow(const std::u16string& text) { return platform::UnicodeToAnsi(text); }

void CheckRealWritesBack(long double value) {
  if (!std::isfinite(value)) return;
  const std::u16string written = RealToText(value);
  long double read = 0;
  KIV_FUZZ_CHECK(TryTextToReal(written, read), "«%s» does not read back", Narrow(written).c_str());
  KIV_FUZZ_CHECK(RealToText(read) == written, "«%s» reads back as «%s»", Narrow(written).c_str(),
                 Narrow(RealToText(read)).c_str());
}

void CheckIntegerWritesBack(int64_t value) {
  const std::u16string written = IntegerToText(value);
  if (value < INT32_MIN || value > INT32_MAX) return;
  int32_t read = 0;
  KIV_FUZZ_CHECK(TryTextToInteger(written, read) && read == value, "integer %lld",
                 static_cast<long long>(value));
}

void Numbers(const std::u16string& text) {
  long double real = 0;
  if (TryTextToReal(text, real)) CheckRealWritesBack(real);
  int32_t integer = 0;
  if (TryTextToInteger(text, integer)) CheckIntegerWritesBack(integer);
  TextToBoolean(text);
}

void RawNumbers(const uint8_t* data, size_t size) {
  double d = 0;
  int64_t i = 0;
  std::memcpy(&d, data, std::min(size, sizeof d));
  std::memcpy(&i, data, std::min(size, sizeof i));
  CheckRealWritesBack(d);
  CheckRealWritesBack(static_cast<long double>(d) / 3);
  CheckIntegerWritesBack(i);
  CheckIntegerWritesBack(static_cast<int32_t>(i));
  try {
    const TDateParts parts = DecodeDateTime(d);
    const TDateParts again = DecodeDateTime(EncodeDateTime(parts));
    KIV_FUZZ_CHECK(std::memcmp(&parts, &again, sizeof parts) == 0, "date parts of %.17g", d);
    FormatDateTime(u"yyyy/mm/dd hh:nn:ss d m h n s", d);
    DayOfWeek(d);
  } catch (const EConvertError&) {
  }
}

void CommaText(const std::u16string& text) {
  const std::vector<std::u16string> fields = SplitCommaText(text);
  std::u16string joined;
  for (const std::u16string& field : fields) {
    KIV_FUZZ_CHECK(field.find(u'\0') == std::u16string::npos, "a field holds NUL");
    if (!joined.empty()) joined += u',';
    joined += u'"';
    for (char16_t c : field) joined += c == u'"' ? u"\"\"" : std::u16string(1, c);
    joined += u'"';
  }
  KIV_FUZZ_CHECK(SplitCommaText(joined) == fields, "quoted fields split differently");
}

void Normalisation(const std::u16string& text) {
  const std::u16string once = NormalizeText(text);
  KIV_FUZZ_CHECK(once.size() == text.size(), "normalisation changed the length");
  KIV_FUZZ_CHECK(NormalizeText(once) == once, "normalisation is not idempotent");
  KIV_FUZZ_CHECK(LowerCaseAscii(text).size() == text.size(), "lower case changed the length");
  ExpandDigitWildcard(text);
}

void Dates(const std::u16string& text) {
  double value = 0;
  if (!TryTextToDateTime(text, value)) return;
  static const char16_t* const kPattern = u"yyyy/mm/dd hh:nn:ss";
  const std::u16string written = FormatDateTime(kPattern, value);
  double again = 0;
  KIV_FUZZ_CHECK(TryTextToDateTime(written, again), "«%s» does not read back",
                 Narrow(written).c_str());
  KIV_FUZZ_CHECK(FormatDateTime(kPattern, again) == written, "«%s» reads back differently",
                 Narrow(written).c_str());
}

void CodePage(std::string_view bytes, const uint8_t* data, size_t size) {
  const std::u16string decoded = platform::AnsiToUnicode(bytes);
  KIV_FUZZ_CHECK(platform::AnsiToUnicode(platform::UnicodeToAnsi(decoded)) == decoded,
                 "decoded text does not round-trip");
  std::u16string units(size / 2, u'\0');
  std::memcpy(units.data(), data, units.size() * 2);
  const std::string encoded = platform::UnicodeToAnsi(units);
  KIV_FUZZ_CHECK(platform::UnicodeToAnsi(platform::AnsiToUnicode(encoded)) == encoded,
                 "encoded text does not round-trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::u16string text = fuzz::Text(bytes);
  switch (data[0] % 6) {
    case 0:
      Numbers(text);
      break;
    case 1:
      RawNumbers(data + 1, size - 1);
      break;
    case 2:
      CommaText(text);
      break;
    case 3:
      Normalisation(text);
      break;
    case 4:
      Dates(text);
      break;
    default:
      CodePage(bytes, data + 1, size - 1);
  }
  return 0;
}
