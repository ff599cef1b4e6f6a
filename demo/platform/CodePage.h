// Conversion between UTF-16 (Qt's text) and code page 932 (Shift-JIS, the
// text of the engine's boundary). The window converts only where it calls
// an export, and only through these two functions.
//
// The host does its own conversion with the operating system's converter:
// MultiByteToWideChar / WideCharToMultiByte with code page 932 on Windows,
// iconv's "CP932" on POSIX. Qt's QStringConverter is not used: Qt 6.4 offers
// Shift-JIS only when it is built with ICU (Debian's is, Qt's Windows builds
// usually are not), and ICU's "Shift_JIS" is the JIS table rather than
// Windows code page 932 (the wave dash, the full-width minus and the NEC and
// IBM extensions differ). The host links nothing of the engine, so it cannot
// use the engine's converter either.
//
// The engine's tables are Windows' conversion (platform/CodePage.h), so on
// Windows host and engine agree on every byte and every character. iconv's
// CP932 (glibc's) is close but not the same; where it differs, the window on
// POSIX shows:
//  - "・" for the single bytes 0x80, 0xA0 and 0xFD-0xFF, which Windows reads
//    as U+0080, U+F8F0 and U+F8F1-U+F8F3 (and "?" where the window sends
//    those characters);
//  - "・" and then the second byte's own character for a lead byte followed
//    by a byte that cannot end a pair (below 0x40, 0x7F, 0xFD-0xFF), where
//    Windows reads the two bytes as one "・";
//  - "?" for the characters Windows writes as best-fit look-alikes (é as "e",
//    « as "≪", µ as "μ": the Latin-1 letters and signs, and U+3094), so
//    what a user types with them reaches the engine as "?";
//  - the JIS codes for the five characters iconv maps by the JIS table, where
//    Windows writes "?": U+2014, U+2016, U+203E, U+2212 and U+301C ("〜")
//    become 0x815C, 0x8161, "~", 0x817C and 0x8160, which the engine reads
//    back as U+2015, U+2225, "~", U+FF0D and U+FF5E.
// Everything else, kana, kanji and the NEC and IBM extensions included, is
// the same on both.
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
