// Stateless text operations shared by the whole engine.
//
// NormalizeText defines normalised text, the form in which utterances,
// patterns, conditions, markers and the last answer are compared: ASCII
// lower-case letters become upper case; full-width letters, digits, the
// ideographic space and 32 full-width punctuation marks become their ASCII
// forms; nothing else changes and the length stays the same. Its table is one
// constant, fixed at compile time.
//
// Texts are UTF-16. Because every code page 932 character is one UTF-16 unit,
// "character by character" scans never mistake the second byte of a
// double-byte character for a delimiter. Every result is a fresh value; no
// operation keeps its arguments, and none has state of its own.
#pragma once

#include <string>
#include <string_view>

namespace kiv {

std::u16string NormalizeText(std::u16string_view text);

// Text a user typed, made data: its half-width braces "{" "}" and square
// brackets "[" "]" become the full-width forms U+FF5B, U+FF5D, U+FF3B and
// U+FF3D, so that it can open no tag, neither where it is inserted nor
// through SCRIPTIZE:. NormalizeText folds the full-width forms back, so the
// normalised text, and every match made on it, is unchanged. The length
// stays the same and a second application changes nothing.
std::u16string UserTextAsData(std::u16string_view text);

// "True" or "False".
std::u16string BooleanToText(bool value);

// True when the normalised text is "TRUE", or when the unchanged text reads
// as a non-zero 32-bit integer (leading blanks, sign, decimal digits, or hex
// digits after "$", "x", "X", "0x"; nothing may follow). Never fails.
bool TextToBoolean(std::u16string_view text);

// 0 for the empty text, otherwise 1 + the number of delimiters.
int CountFields(std::u16string_view text, char16_t delimiter);

// Cuts the first field off `text` (the part before the first delimiter, or
// the whole text) and leaves in `text` what follows that delimiter.
std::u16string TakeField(std::u16string& text, char16_t delimiter);

// Field number `index` (0-based); empty for a negative index or beyond the
// last field.
std::u16string GetField(std::u16string_view text, char16_t delimiter, int index);

// "#" becomes "[0-9]", then "\[0-9]" becomes "#": in patterns "#" stands for
// one ASCII digit and "\#" for a number sign.
std::u16string ExpandDigitWildcard(std::u16string_view pattern);

// The first line of the file (code page 932, up to the first CR or LF), which
// is then deleted whatever the line holds; the empty text when the file does
// not exist or is empty. Throws kiv::EFileError when an existing file cannot
// be read (the file then stays). Whether the deletion worked is not looked at.
// A line longer than usableLength UTF-16 units, which the caller cannot use,
// is given all the same, but the file stays for a later reading.
std::u16string ReadFirstLineAndDelete(const std::u16string& path,
                                      size_t usableLength = std::u16string::npos);

// A-Z to a-z; everything else (full-width letters included) unchanged.
std::u16string LowerCaseAscii(std::u16string_view text);

}  // namespace kiv
