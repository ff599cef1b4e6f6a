// Comma text: the field syntax of data-file lines and of the data-file lists
// of a character file.
//
// Fields are separated by commas or by characters with codes 1 to 32 (blank,
// tab, other control characters), so a blank inside an unquoted field splits
// it. A field that begins with a double quote runs to the next double quote
// that is not doubled; a doubled double quote inside stands for one, and text
// right after the closing quote begins a new field. Two commas in a row give
// an empty field («a,,b» has three fields); a comma at the end adds none; an
// empty line, or one of blanks only, has no fields.
//
// Decided here:
//  - A quoted field whose closing quote is missing takes the whole rest of
//    the line (doubled quotes in it still stand for one), so no character the
//    author wrote is lost.
//  - A NUL unit ends the line, as it ends the text of a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

std::vector<std::u16string> SplitCommaText(std::u16string_view line);

// Where each field of SplitCommaText stands in the line, for authoring tools:
// [Begin, End) in UTF-16 units, a quoted field's quotes included.
struct TFieldSpan {
  std::size_t Begin = 0, End = 0;
};
std::vector<TFieldSpan> CommaFieldSpans(std::u16string_view line);

}  // namespace kiv
