#include "demo/platform/CodePage.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#endif

namespace kivdemo::platform {

namespace {

constexpr char16_t kReplacement = u'\u30FB';
constexpr char kUnmappable = '?';

}  // namespace

#if defined(_WIN32)

std::u16string AnsiToUnicode(std::string_view cp932) {
  if (cp932.empty()) return {};
  int n = MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()),
                      reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

std::string UnicodeToAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
  int n =
      WideCharToMultiByte(932, 0, wide, static_cast<int>(text.size()), nullptr, 0, "?", nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(932, 0, wide, static_cast<int>(text.size()), out.data(), n, "?", nullptr);
  return out;
}

#else

namespace {

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// One conversion descriptor for the length of one call.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : FCd(iconv_open(to, from)) {}
  ~Iconv() {
    if (Valid()) iconv_close(FCd);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Valid() const { return FCd != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of [*in, *in + *inLeft) as it can into `out`; returns
  // false when it stopped at input it cannot convert.
  bool Convert(const char** in, size_t* inLeft, std::string* out) {
    char buffer[256];
    while (*inLeft > 0) {
      char* inp = const_cast<char*>(*in);
      char* outp = buffer;
      size_t outLeft = sizeof(buffer);
      size_t r = iconv(FCd, &inp, inLeft, &outp, &outLeft);
      *in = inp;
      out->append(buffer, static_cast<size_t>(outp - buffer));
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t FCd;
};

}  // namespace

std::u16string AnsiToUnicode(std::string_view cp932) {
  std::u16string out;
  Iconv cd("UTF-16LE", "CP932");
  if (!cd.Valid()) {  // no converter at all: ASCII only
    for (char c : cp932) out.push_back(static_cast<uint8_t>(c) < 0x80 ? c : kReplacement);
    return out;
  }
  std::string utf16le;
  const char* in = cp932.data();
  size_t inLeft = cp932.size();
  while (!cd.Convert(&in, &inLeft, &utf16le)) {
    // An unassigned pair is one bad character; a lead byte before a byte
    // that cannot follow it is bad alone.
    uint8_t b = static_cast<uint8_t>(*in);
    size_t skip = IsLeadByte(b) && inLeft > 1 && IsTrailByte(static_cast<uint8_t>(in[1])) ? 2 : 1;
    utf16le += static_cast<char>(kReplacement & 0xFF);
    utf16le += static_cast<char>(kReplacement >> 8);
    in += skip;
    inLeft -= skip;
  }
  for (size_t i = 0; i + 1 < utf16le.size(); i += 2) {
    out.push_back(static_cast<char16_t>(static_cast<uint8_t>(utf16le[i]) |
                                        (static_cast<uint8_t>(utf16le[i + 1]) << 8)));
  }
  return out;
}

std::string UnicodeToAnsi(std::u16string_view text) {
  std::string out;
  Iconv cd("CP932", "UTF-16LE");
  if (!cd.Valid()) {
    for (char16_t u : text) out.push_back(u < 0x80 ? static_cast<char>(u) : kUnmappable);
    return out;
  }
  std::string utf16le;
  for (char16_t u : text) {
    utf16le += static_cast<char>(u & 0xFF);
    utf16le += static_cast<char>(u >> 8);
  }
  const char* in = utf16le.data();
  size_t inLeft = utf16le.size();
  while (!cd.Convert(&in, &inLeft, &out)) {
    // One character with no 932 form: a whole surrogate pair, else one unit.
    auto unit = [&](size_t k) {
      return static_cast<char16_t>(static_cast<uint8_t>(in[2 * k]) |
                                   (static_cast<uint8_t>(in[2 * k + 1]) << 8));
    };
    size_t units = 1;
    if (inLeft >= 4 && unit(0) >= 0xD800 && unit(0) < 0xDC00 && unit(1) >= 0xDC00 &&
        unit(1) < 0xE000)
      units = 2;
    if (inLeft < 2) units = 0;  // an odd byte cannot occur: the input is whole units
    out += kUnmappable;
    in += 2 * units;
    inLeft -= units == 0 ? inLeft : 2 * units;
  }
  return out;
}

#endif

}  // namespace kivdemo::platform
