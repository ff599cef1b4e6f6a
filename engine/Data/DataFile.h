// Reading one knowledge data file, the part of the load that every kind of
// data set shares: existence check, code page 932 lines, the optional cipher
// and the conversion to UTF-16. Splitting lines into fields and recognising
// the markers is left to each kind.
//
// With a diagnostics sink (Utils/Diagnostics.h) the reading also reports
// what the format passes over in silence: a file that is not code page 932
// or looks like UTF-8, lines skipped for too few fields, fields beyond those
// the kind uses (a half-width blank inside an answer splits it), markers on
// lines too short to count, text hidden after "{ENDOFDATA}", patterns that
// do not parse and full-width characters that normalisation turns into
// pattern operators. Without a sink none of these checks runs.
//
// Owns nothing; never stores entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Data/SourceMap.h"
#include "Utils/CommaText.h"
#include "Utils/Diagnostics.h"

namespace kiv {

// The markers of the data files, compared in normalised form.
inline constexpr std::u16string_view kEndOfData = u"{ENDOFDATA}";
inline constexpr std::u16string_view kPrior = u"{PRIOR}";

// The lines of one data file in UTF-16, deciphered when the file is
// enciphered (the header line is then gone and FirstLine is 2).
struct TDataLines {
  std::vector<std::u16string> Lines;
  uint32_t FirstLine = 1;  // file line of Lines[0]
};

// Nothing when no file exists at FileName. Throws kiv::EFileError when the
// file exists but cannot be read. Sink, when given, hears about the file's
// encoding.
std::optional<TDataLines> ReadDataFile(const std::u16string& FileName,
                                       TDiagnosticsSink* Sink = nullptr);

// Reports what the bytes of a text file say about its encoding: UTF-8 with
// or without a byte-order mark, lines that are not code page 932.
void CheckFileEncoding(TDiagnosticsSink* Sink, const std::u16string& File,
                       const std::vector<std::string>& Lines, uint32_t FirstLine);

// A first field (condition or pattern) in the form it is stored and compared
// in: normalised, then "#" widened to one digit and "\#" narrowed to "#".
std::u16string PrepareField(std::u16string_view Field);

// The line format of one comma-text kind, for the walk and its reports.
struct TFieldKind {
  const char16_t* Name;    // "control", "A", "B"
  size_t MinFields;        // fewer: the line is skipped
  uint8_t PatternFields;   // bit i: field i is a pattern
  const char16_t* Fields;  // what the fields are, for messages
};

// What the walk reports to a sink (DataFile.cpp); none of it changes what
// is stored.
struct TLineCheck {
  TDiagnosticsSink* Sink;
  const std::u16string& File;
  const TFieldKind& Kind;
  void Line(uint32_t LineNo, const std::u16string& Text, const std::vector<std::u16string>& Fields,
            const std::u16string& First) const;
  void AfterEnd(const TDataLines& Data, size_t EndIndex) const;
};

// Walks the lines of a file of a comma-text kind: a line with fewer than
// MinFields fields is skipped, "{ENDOFDATA}" ends the walk, and every other
// line is handed to Store with its prepared first field and all its fields,
// its file line recorded in Sources. Store tells markers ("{PRIOR}") from
// entries itself, and stores exactly one entry per call.
template <class StoreLine>
void ForEachFieldLine(const TDataLines& Data, const TFieldKind& Kind, TSourceMap& Sources,
                      const TLineCheck* Check, StoreLine Store) {
  for (size_t i = 0; i < Data.Lines.size(); ++i) {
    const std::u16string& line = Data.Lines[i];
    const auto lineNo = static_cast<uint32_t>(Data.FirstLine + i);
    std::vector<std::u16string> fields = SplitCommaText(line);
    if (fields.size() < Kind.MinFields) {
      if (Check != nullptr) Check->Line(lineNo, line, fields, {});
      continue;
    }
    std::u16string first = PrepareField(fields[0]);
    if (Check != nullptr) Check->Line(lineNo, line, fields, first);
    if (first == kEndOfData) {
      if (Check != nullptr) Check->AfterEnd(Data, i);
      return;
    }
    Sources.Add(lineNo);
    Store(std::move(first), fields);
  }
}

}  // namespace kiv
