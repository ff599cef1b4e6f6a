// Comma-text splitting; see CommaText.h.
#include "Utils/CommaText.h"

#include <cstddef>

namespace kiv {

namespace {

// Codes 1 to 32 separate fields like a comma does; NUL ends the text.
bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }

class TCommaReader {
 public:
  explicit TCommaReader(std::u16string_view line) : FLine(line.substr(0, line.find(u'\0'))) {}

  std::vector<std::u16string> Split(std::vector<TFieldSpan>* Spans = nullptr) {
    std::vector<std::u16string> fields;
    SkipBlanks();
    while (FPos < FLine.size()) {
      const std::size_t start = FPos;
      fields.push_back(FLine[FPos] == u'"' ? QuotedField() : PlainField());
      if (Spans != nullptr) Spans->push_back({start, FPos});
      SkipBlanks();
      if (FPos < FLine.size() && FLine[FPos] == u',') {
        ++FPos;
        SkipBlanks();
      }
    }
    return fields;
  }

 private:
  void SkipBlanks() {
    while (FPos < FLine.size() && IsBlank(FLine[FPos])) ++FPos;
  }

  std::u16string PlainField() {
    const std::size_t start = FPos;
    while (FPos < FLine.size() && !IsBlank(FLine[FPos]) && FLine[FPos] != u',') ++FPos;
    return std::u16string(FLine.substr(start, FPos - start));
  }

  // Starts at the opening quote, ends just after the closing one. Without a
  // closing quote the field is the whole rest of the line.
  std::u16string QuotedField() {
    std::u16string field;
    ++FPos;
    for (;;) {
      const std::size_t quote = FLine.find(u'"', FPos);
      if (quote == std::u16string_view::npos) {
        field.append(FLine.substr(FPos));
        FPos = FLine.size();
        return field;
      }
      field.append(FLine.substr(FPos, quote - FPos));
      FPos = quote + 1;
      if (FPos >= FLine.size() || FLine[FPos] != u'"') return field;
      field.push_back(u'"');
      ++FPos;
    }
  }

  std::u16string_view FLine;
  std::size_t FPos = 0;
};

}  // namespace

std::vector<std::u16string> SplitCommaText(std::u16string_view line) {
  return TCommaReader(line).Split();
}

std::vector<TFieldSpan> CommaFieldSpans(std::u16string_view line) {
  std::vector<TFieldSpan> spans;
  TCommaReader(line).Split(&spans);
  return spans;
}

}  // namespace kiv
