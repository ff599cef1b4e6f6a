// Conversion between code page 932 (Shift-JIS, the text of every file and of
// the library boundary) and UTF-16 (the engine's text inside).
//
// Neither direction ever fails or throws:
//  - AnsiToUnicode: a byte sequence that is not valid code page 932 (a lone
//    lead byte, an unassigned pair) becomes U+30FB (KATAKANA MIDDLE DOT), the
//    replacement code page 932 uses on Windows.
//  - UnicodeToAnsi: a UTF-16 unit (or surrogate pair) with no code page 932
//    form becomes "?" (0x3F), one byte per unmappable character.
// The conversion is table-driven; the tables are built once, on first use,
// and are safe to use from several threads afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::platform {

std::u16string AnsiToUnicode(std::string_view cp932);
std::string UnicodeToAnsi(std::u16string_view text);

// The code page 932 code of one UTF-16 unit, by table lookup: the byte of a
// single-byte character, lead byte * 256 + trail byte for a double-byte one
// (U+3042 "あ" gives 0x82A0); -1 for a unit with no code page 932 form (a
// surrogate, a character the code page lacks). A character the code page
// holds twice gives the code UnicodeToAnsi writes for it.
int32_t AnsiCode(char16_t unit);

// The table behind AnsiCode, for loops that look up many units: entry u is
// the code of unit u, 0 for a unit with no code (and for U+0000, whose code
// is 0). Valid for the life of the process.
const uint16_t* AnsiCodeTable();

}  // namespace kiv::platform
