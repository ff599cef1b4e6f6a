// Text conversions of the tool; see Text.h.
#include "Text.h"

#include "platform/CodePage.h"
#include "platform/Path.h"

namespace kiv::analysis {

std::u16string FromUtf8(std::string_view Text) {
  std::u16string out;
  // UTF-16 needs at most one unit per UTF-8 byte (four bytes make two units, a bad byte makes one
  // U+FFFD), so this reservation is enough for the whole result.
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    const auto c = static_cast<unsigned char>(Text[i]);
    size_t extra = 0;
    char32_t cp = c;
    // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
    // character. That is why the length check after the loop needs no case for two-byte sequences.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, cp = c & 0x07;
    } else if (c >= 0x80) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    bool ok = true;
    for (size_t k = 1; ok && k <= extra; ++k) {
      if (i + k >= Text.size() || (static_cast<unsigned char>(Text[i + k]) & 0xC0) != 0x80) {
        ok = false;
      } else {
        cp = (cp << 6) | (static_cast<unsigned char>(Text[i + k]) & 0x3F);
      }
    }
    // These faults show only in the assembled value: a surrogate, an overlong form, or a value
    // past U+10FFFF. Just one byte is skipped, so decoding resumes at the very next byte: E2 82 41
    // gives U+FFFD, U+FFFD, "A".
    if (!ok || (cp >= 0xD800 && cp <= 0xDFFF) || (extra == 2 && cp < 0x800) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // For U+1F600 the offset is 0xF600: its top bits 0x3D give D83D and its low ten bits 0x200
      // give DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += extra + 1;
  }
  return out;
}

std::string ToUtf8(std::u16string_view Text) { return kiv::platform::ToUtf8(Text); }

std::u16string ThroughCodePage(std::u16string_view Text, std::vector<std::u16string>* Lost) {
  std::u16string out;
  for (size_t i = 0; i < Text.size();) {
    const size_t width = (Text[i] >= 0xD800 && Text[i] <= 0xDBFF && i + 1 < Text.size()) ? 2 : 1;
    const std::u16string_view one = Text.substr(i, width);
    // Converting one character at a time ties a loss to the character that caused it; a round trip
    // of the whole text could not fill Lost.
    const std::u16string back = kiv::platform::AnsiToUnicode(kiv::platform::UnicodeToAnsi(one));
    if (back == one) {
      out += back;
    } else {
      // One "?" for the character, whatever the code page would make of it
      // (a pair of "?" for a surrogate pair, a best-fit look-alike for é).
      out += u'?';
      if (Lost != nullptr) Lost->emplace_back(one);
    }
    i += width;
  }
  return out;
}

std::u16string Decimal(long long Value) {
  const std::string s = std::to_string(Value);
  return std::u16string(s.begin(), s.end());
}

}  // namespace kiv::analysis
