// Reading one knowledge data file, the part of the load that every kind of
// data set shares: existence check, code page 932 lines, the optional cipher
// and the conversion to UTF-16. Splitting lines into fields and recognising
// the markers is left to each kind.
//
// Owns nothing; never stores entries.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Utils/CommaText.h"

namespace kiv {

// The markers of the data files, compared in normalised form.
inline constexpr std::u16string_view kEndOfData = u"{ENDOFDATA}";
inline constexpr std::u16string_view kPrior = u"{PRIOR}";

// The file's lines in UTF-16, deciphered when the file is enciphered (the
// header line is then gone). Nothing when no file exists at FileName.
// Throws kiv::EFileError when the file exists but cannot be read.
std::optional<std::vector<std::u16string>> ReadDataFile(const std::u16string& FileName);

// A first field (condition or pattern) in the form it is stored and compared
// in: normalised, then "#" widened to one digit and "\#" narrowed to "#".
std::u16string PrepareField(std::u16string_view Field);

// Walks the lines of a file of a comma-text kind: a line with fewer than
// MinFields fields is skipped, "{ENDOFDATA}" ends the walk, and every other
// line is handed to Store with its prepared first field and all its fields.
// Store tells markers ("{PRIOR}") from entries itself.
template <class StoreLine>
void ForEachFieldLine(const std::vector<std::u16string>& Lines, size_t MinFields, StoreLine Store) {
  for (const std::u16string& line : Lines) {
    std::vector<std::u16string> fields = SplitCommaText(line);
    if (fields.size() < MinFields) continue;
    std::u16string first = PrepareField(fields[0]);
    if (first == kEndOfData) return;
    Store(std::move(first), fields);
  }
}

}  // namespace kiv
