#include "platform/CodePage.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <type_traits>

namespace kiv::platform {

namespace {

#include "platform/CodePage932Tables.inc"

constexpr char16_t kReplacement = u'\u30FB';  // what Windows gives for bad 932 bytes
constexpr char kUnmappable = '?';

constexpr bool IsLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Row of a lead byte in kDoubleByte.
constexpr int LeadRow(uint8_t lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F; }

constexpr char16_t DecodePair(uint8_t lead, uint8_t trail) {
  if (trail < 0x40 || trail > 0xFC) return 0;
  return kDoubleByte[LeadRow(lead)][trail - 0x40];
}

// The encoding side: the code of every unit (0: none; U+0000 is NUL). The
// lowest code that decodes to a unit, then Windows' own choices on top.
struct TEncodeTable {
  std::array<uint16_t, 65536> code{};
  // The same without Windows' best-fit look-alikes: only codes that decode
  // back to their unit (what AnsiCode answers).
  std::array<uint16_t, 65536> exact{};
};

char16_t DecodeCode(uint16_t code) {
  return code < 0x100
             ? kSingleByte[code]
             : DecodePair(static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code & 0xFF));
}

void FillEncodeTable(TEncodeTable* t) {
  for (int b = 0x100; b-- > 0;) {
    if (!IsLeadByte(static_cast<uint8_t>(b)) && kSingleByte[b] != 0)
      t->code[kSingleByte[b]] = static_cast<uint16_t>(b);
  }
  // Highest code first, so the lowest one is left; single bytes always win.
  for (int code = 0xFCFC; code >= 0x8140; --code) {
    const uint8_t lead = static_cast<uint8_t>(code >> 8);
    if (!IsLeadByte(lead)) continue;
    const char16_t unit = DecodePair(lead, static_cast<uint8_t>(code & 0xFF));
    if (unit != 0 && (t->code[unit] == 0 || t->code[unit] >= 0x100))
      t->code[unit] = static_cast<uint16_t>(code);
  }
  for (const TEncodeException& e : kEncodeExceptions) t->code[e.Unit] = e.Code;
  for (size_t unit = 1; unit < t->code.size(); ++unit) {
    const uint16_t code = t->code[unit];
    if (code != 0 && DecodeCode(code) == unit) t->exact[unit] = code;
  }
}

// Plain static storage filled once, on first use. It has no destructor, so
// text converts at any moment while the process exits (destructors of other
// static objects, characters writing their variables files), and nothing is
// left behind when the library is unloaded.
static_assert(std::is_trivially_destructible_v<TEncodeTable>);
TEncodeTable gEncode;
std::once_flag gEncodeFilled;

const TEncodeTable& GetEncodeTable() {
  std::call_once(gEncodeFilled, [] { FillEncodeTable(&gEncode); });
  return gEncode;
}

}  // namespace

std::u16string AnsiToUnicode(std::string_view cp932) {
  std::u16string out;
  out.reserve(cp932.size());
  for (size_t i = 0; i < cp932.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(cp932[i]);
    if (!IsLeadByte(b)) {
      out.push_back(kSingleByte[b]);
      continue;
    }
    // A lead byte takes its next byte as the pair's second, valid or not,
    // except NUL, which stays a character of its own.
    if (i + 1 < cp932.size() && cp932[i + 1] != '\0') {
      const char16_t unit = DecodePair(b, static_cast<uint8_t>(cp932[++i]));
      out.push_back(unit != 0 ? unit : kReplacement);
    } else {
      out.push_back(kReplacement);
    }
  }
  return out;
}

int32_t AnsiCode(char16_t unit) {
  if (unit == 0) return 0;
  const uint16_t code = GetEncodeTable().exact[unit];
  return code == 0 ? -1 : code;
}

const uint16_t* AnsiCodeTable() { return GetEncodeTable().exact.data(); }

std::string UnicodeToAnsi(std::u16string_view text) {
  const TEncodeTable& t = GetEncodeTable();
  std::string out;
  out.reserve(text.size() * 2);
  for (const char16_t u : text) {
    const uint16_t code = t.code[u];
    if (code == 0 && u != 0) {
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
