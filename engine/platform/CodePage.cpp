#include "platform/CodePage.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <type_traits>

namespace kiv::platform {

namespace {

constexpr char16_t kReplacement = u'\u30FB';  // what Windows gives for bad 932 bytes
constexpr char kUnmappable = '?';

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Both directions as flat tables, filled once from the system's converter.
struct Tables {
  std::array<char16_t, 256> single{};  // 0 with IsLeadByte, or unmapped
  std::array<bool, 256> singleValid{};
  std::array<std::array<char16_t, 256>, 256> dbl{};  // [lead][trail], 0 = invalid
  std::array<uint16_t, 65536> encode{};              // 0 = unmappable (U+0000 is special)
};

char16_t DecodeWithIconv(iconv_t cd, const char* bytes, size_t n) {
  char in[2] = {bytes[0], n > 1 ? bytes[1] : '\0'};
  char16_t out[4] = {};
  char* inp = in;
  size_t inLeft = n;
  char* outp = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof(out);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
  if (sizeof(out) - outLeft != 2) return 0;  // more than one unit: not a plain character
  return out[0];
}

uint16_t EncodeWithIconv(iconv_t cd, char16_t unit) {
  char16_t in[1] = {unit};
  char out[8] = {};
  char* inp = reinterpret_cast<char*>(in);
  size_t inLeft = sizeof(in);
  char* outp = out;
  size_t outLeft = sizeof(out);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
  size_t n = sizeof(out) - outLeft;
  if (n == 1) return static_cast<uint8_t>(out[0]);
  if (n == 2)
    return static_cast<uint16_t>((static_cast<uint8_t>(out[0]) << 8) |
                                 static_cast<uint8_t>(out[1]));
  return 0;
}

void FillTables(Tables* t) {
  iconv_t dec = iconv_open("UTF-16LE", "CP932");
  iconv_t enc = iconv_open("CP932", "UTF-16LE");
  if (dec != reinterpret_cast<iconv_t>(-1)) {
    for (int b = 0; b < 256; ++b) {
      if (IsLeadByte(static_cast<uint8_t>(b))) continue;
      char byte = static_cast<char>(b);
      char16_t u = b == 0 ? u'\0' : DecodeWithIconv(dec, &byte, 1);
      t->single[b] = u;
      t->singleValid[b] = b == 0 || u != 0;
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<uint8_t>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        t->dbl[lead][trail] = DecodeWithIconv(dec, pair, 2);
      }
    }
    iconv_close(dec);
  } else {
    for (int b = 0; b < 0x80; ++b) {
      t->single[b] = static_cast<char16_t>(b);
      t->singleValid[b] = true;
    }
  }
  if (enc != reinterpret_cast<iconv_t>(-1)) {
    for (uint32_t u = 1; u < 0x10000; ++u) {
      if (u >= 0xD800 && u < 0xE000) continue;  // surrogates have no code of their own
      t->encode[u] = EncodeWithIconv(enc, static_cast<char16_t>(u));
    }
    iconv_close(enc);
  } else {
    for (uint32_t u = 1; u < 0x80; ++u) t->encode[u] = static_cast<uint16_t>(u);
  }
}

// Plain static storage filled once, on first use. It has no destructor, so
// text converts at any moment while the process exits (destructors of other
// static objects, characters writing their variables files), and nothing is
// left behind when the library is unloaded.
static_assert(std::is_trivially_destructible_v<Tables>);
Tables gTables;
std::once_flag gTablesFilled;

const Tables& GetTables() {
  std::call_once(gTablesFilled, [] { FillTables(&gTables); });
  return gTables;
}

}  // namespace

std::u16string AnsiToUnicode(std::string_view cp932) {
  const Tables& t = GetTables();
  std::u16string out;
  out.reserve(cp932.size());
  for (size_t i = 0; i < cp932.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(cp932[i]);
    if (b < 0x80) {  // ASCII fast path
      out.push_back(t.singleValid[b] ? t.single[b] : static_cast<char16_t>(b));
      continue;
    }
    if (IsLeadByte(b)) {
      if (i + 1 < cp932.size()) {
        uint8_t trail = static_cast<uint8_t>(cp932[i + 1]);
        char16_t u = t.dbl[b][trail];
        if (u != 0) {
          out.push_back(u);
          ++i;
          continue;
        }
        // An unassigned pair is one replaced character; a lead byte followed
        // by a byte that cannot be a trail byte is replaced alone, and the
        // next byte is read on its own.
        if (trail >= 0x40 && trail != 0x7F && trail <= 0xFC) ++i;
      }
      out.push_back(kReplacement);
      continue;
    }
    out.push_back(t.singleValid[b] ? t.single[b] : kReplacement);
  }
  return out;
}

int32_t AnsiCode(char16_t unit) {
  if (unit == 0) return 0;
  const uint16_t code = GetTables().encode[unit];
  return code == 0 ? -1 : code;
}

const uint16_t* AnsiCodeTable() { return GetTables().encode.data(); }

std::string UnicodeToAnsi(std::u16string_view text) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (u < 0x80 && (u == 0 || t.encode[u] == u)) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      ++i;  // a surrogate pair is one character, and none of them has a 932 code
      out.push_back(kUnmappable);
      continue;
    }
    uint16_t code = t.encode[u];
    if (code == 0) {
      out.push_back(kUnmappable);
    } else if (code < 0x100) {
      out.push_back(static_cast<char>(code));
    } else {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    }
  }
  return out;
}

}  // namespace kiv::platform
