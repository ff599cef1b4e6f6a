// Conversion between code page 932 (Shift-JIS, the text of every file and of
// the library boundary) and UTF-16 (the engine's text inside).
//
// The engine converts with its own tables (CodePage932Tables.inc), which give
// byte for byte what Windows' MultiByteToWideChar and WideCharToMultiByte give
// for code page 932, on every platform alike. So every byte sequence that a
// Windows host round-trips round-trips here too: the single bytes 0x80, 0xA0
// and 0xFD-0xFF are U+0080, U+F8F0 and U+F8F1-U+F8F3, and the user-defined
// area 0xF040-0xF9FC is the private use area U+E000-U+E757.
//
// Neither direction ever fails or throws:
//  - AnsiToUnicode: a lead byte (0x81-0x9F, 0xE0-0xFC) takes the next byte,
//    whatever it is, unless that byte is NUL or there is none; an unassigned
//    pair, or a lead byte alone, becomes U+30FB (KATAKANA MIDDLE DOT).
//  - UnicodeToAnsi: a unit with several codes gets the one Windows picks (for
//    the NEC and IBM duplicates: the JIS X 0208 code, then NEC row 13, then the
//    IBM extension); a unit with none gets Windows' best-fit code where it has
//    one (é becomes "e", ¥ becomes "\"), else "?". Each unit converts on its
//    own, so a surrogate pair becomes "??".
// The tables are complete from the start of the program (the encoding side is
// built once, on first use) and safe to use from several threads.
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
// surrogate, a character the code page lacks, including one UnicodeToAnsi
// writes as a best-fit look-alike such as "e" for é). A character the code
// page holds twice gives the code UnicodeToAnsi writes for it.
int32_t AnsiCode(char16_t unit);

// The table behind AnsiCode, for loops that look up many units: entry u is
// the code of unit u, 0 for a unit with no code (and for U+0000, whose code
// is 0). Valid for the life of the process.
const uint16_t* AnsiCodeTable();

}  // namespace kiv::platform
