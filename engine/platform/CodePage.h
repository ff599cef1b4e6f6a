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

#include <string>
#include <string_view>

namespace kiv::platform {

std::u16string AnsiToUnicode(std::string_view cp932);
std::string UnicodeToAnsi(std::u16string_view text);

}  // namespace kiv::platform
