// Comma text: the field syntax of data-file lines and of the data-file lists
// of a character file.
//
// Fields are separated by commas or by characters with codes 1 to 32; a field
// in double quotes may contain both, a doubled double quote inside standing
// for one. Two commas in a row give an empty field; a comma at the end adds
// none; an empty line, or one of blanks only, has no fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv {

std::vector<std::u16string> SplitCommaText(std::u16string_view line);

}  // namespace kiv
