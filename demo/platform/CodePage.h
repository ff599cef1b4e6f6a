// Conversion between UTF-16 (Qt's text) and code page 932 (Shift-JIS, the
// text of the engine's boundary). The window converts only where it calls
// an export, and only through these two functions.
//
// The host does its own conversion with the operating system's converter:
// iconv's "CP932" on POSIX (the converter the engine builds its tables from,
// so host and engine agree on every character) and MultiByteToWideChar /
// WideCharToMultiByte with code page 932 on Windows. Qt's QStringConverter is
// not used: Qt 6.4 offers Shift-JIS only when it is built with ICU (Debian's
// is, Qt's Windows builds usually are not), and ICU's "Shift_JIS" is the JIS
// table rather than Windows code page 932 (the wave dash, the full-width
// minus and the NEC and IBM extensions differ). The host links nothing of the
// engine, so it cannot use the engine's converter either.
//
// Neither direction fails:
//  - AnsiToUnicode: bytes that are not code page 932 (a lone lead byte, an
//    unassigned pair) become U+30FB KATAKANA MIDDLE DOT, as on Windows.
//  - UnicodeToAnsi: a character with no code page 932 form (a surrogate pair
//    counts as one) becomes "?".
#pragma once

#include <string>
#include <string_view>

namespace kivdemo::platform {

std::u16string AnsiToUnicode(std::string_view cp932);
std::string UnicodeToAnsi(std::u16string_view text);

}  // namespace kivdemo::platform
