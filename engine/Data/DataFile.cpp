// Reading one knowledge data file; see DataFile.h.
#include "Data/DataFile.h"

#include <algorithm>

#include "Utils/Crypt.h"
#include "Utils/TextUtils.h"
#include "pattern/PatternParser.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/TextFile.h"

namespace kiv {

namespace {

// Puts each digit in front of the text so far, so 120 grows as "0", "20", "120". The test comes
// after the first digit, which makes zero read "0" and not an empty text.
std::u16string Number(size_t n) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n > 0);
  return text;
}

// Sink is used without a null test, so whoever reaches this must hold one; ReadDataFile tests its
// own before calling CheckFileEncoding.
void Send(TDiagnosticsSink* Sink, const std::u16string& File, uint32_t Line, TSeverity Severity,
          std::u16string Message) {
  Sink->Report({File, static_cast<int32_t>(Line), Severity, std::move(Message)});
}

// True when Bytes hold code page 932 text only: every byte or pair has a
// character (the converter answers U+30FB, the middle dot, for those that
// have none, so that answer is believed only for the middle dot itself).
bool IsCodePage932(std::string_view Bytes) {
  for (size_t i = 0; i < Bytes.size();) {
    const auto c = static_cast<unsigned char>(Bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // A lead byte takes the next byte with it; other bytes from 0x80 up are tried alone, as the
    // half-width katakana are.
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    const size_t width = lead ? 2 : 1;
    // A lead byte that ends the line has no second byte, so the line fails here before a shortened
    // pair reaches the converter.
    if (i + width > Bytes.size()) return false;
    const std::string_view one = Bytes.substr(i, width);
    const std::u16string u = platform::AnsiToUnicode(one);
    if (u.size() != 1 || (u[0] == u'\u30FB' && one != "\x81\x45")) return false;
    i += width;
  }
  return true;
}

// True when Bytes are well-formed UTF-8 with at least one multi-byte
// sequence.
bool IsMultiByteUtf8(std::string_view Bytes) {
  bool multi = false;
  for (size_t i = 0; i < Bytes.size();) {
    const auto c = static_cast<unsigned char>(Bytes[i]);
    size_t extra = 0;
    // The ranges start at 0xC2 and end at 0xF4 because 0xC0 and 0xC1 could only begin overlong
    // forms and 0xF5 upwards would pass U+10FFFF. A continuation byte with no lead falls through
    // to the last branch.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else if (c >= 0x80) {
      return false;
    }
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= Bytes.size() || (static_cast<unsigned char>(Bytes[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    multi = multi || extra > 0;
    i += extra + 1;
  }
  return multi;
}

}  // namespace

// Gathers the lines that fail as code page 932 first and reports afterwards, because one message
// for the whole file replaces the separate ones when every non-ASCII line is also UTF-8. FirstLine
// is the file's line number of Lines[0].
void CheckFileEncoding(TDiagnosticsSink* Sink, const std::u16string& File,
                       const platform::TStringList& Lines, uint32_t FirstLine) {
  if (!Lines.empty() && Lines[0].starts_with("\xEF\xBB\xBF")) {
    Send(Sink, File, 1, TSeverity::Error,
         u"the file is saved in UTF-8 with a byte-order mark; save it in code page 932 "
         u"(Shift-JIS)");
    return;
  }
  std::vector<uint32_t> bad;
  bool allUtf8 = true;
  bool anyMulti = false;
  for (size_t i = 0; i < Lines.size(); ++i) {
    const std::string& line = Lines[i];
    // A pure ASCII line fits both encodings and must be passed over: IsMultiByteUtf8 answers false
    // for it, which would clear allUtf8.
    if (std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; })) continue;
    anyMulti = true;
    if (!IsMultiByteUtf8(line)) allUtf8 = false;
    if (!IsCodePage932(line)) bad.push_back(static_cast<uint32_t>(FirstLine + i));
  }
  // Some UTF-8 byte runs are also valid code page 932, so looking like UTF-8 is not enough; at
  // least one line must have failed as well.
  if (anyMulti && allUtf8 && !bad.empty()) {
    Send(Sink, File, bad.front(), TSeverity::Error,
         u"the file looks like UTF-8; save it in code page 932 (Shift-JIS)");
    return;
  }
  for (uint32_t line : bad) {
    Send(Sink, File, line, TSeverity::Error,
         u"the line is not valid code page 932 (Shift-JIS) text; its bad bytes read as "
         u"\u30FB");
  }
}

namespace {

// The prepared form of a pattern widens "#" and narrows "\#": the column
// in the field as written for a column of the prepared pattern.
size_t ColumnInField(std::u16string_view Normalized, size_t PreparedColumn) {
  // Walks the normalised field while counting the columns each character fills once prepared. For
  // "a#b", "a" fills column 1, "#" columns 2 to 6 and "b" column 7, so a prepared column 4 gives 2
  // and 7 gives 3. A column past the end gives the length plus one.
  size_t prepared = 1;
  for (size_t i = 0; i < Normalized.size(); ++i) {
    size_t width = 1;
    size_t step = 1;
    if (Normalized[i] == u'\\' && i + 1 < Normalized.size() && Normalized[i + 1] == u'#') {
      step = 2;
    } else if (Normalized[i] == u'#') {
      width = 5;
    }
    if (PreparedColumn < prepared + width) return i + 1;
    prepared += width;
    i += step - 1;
  }
  return Normalized.size() + 1;
}

// Full-width characters that normalisation makes pattern operators.
constexpr std::u16string_view kWideOperators = u"\uFF1F\uFF0A\uFF0B\uFF5C\uFF0E";

// Looks for a blank, tab or other character up to code 32 outside quotes that directly follows
// field text. "a b" gives true; in "a, b" the comma has already closed the field, so the blank
// does not count.
bool HasBlankSplit(const std::u16string& Line) {
  bool quoted = false;
  bool inField = false;
  for (char16_t c : Line) {
    if (c == u'"') quoted = !quoted;
    if (quoted) continue;
    if (c >= 1 && c <= 32) {
      if (inField) return true;
    } else {
      inField = c != u',';
    }
  }
  return false;
}

}  // namespace

// Deciphers, then checks, then converts. The check needs the deciphered bytes, and must come
// before the conversion, which turns bad bytes into U+30FB. A file that does not exist gives
// nullopt, unlike an empty one.
std::optional<TDataLines> ReadDataFile(const std::u16string& FileName, TDiagnosticsSink* Sink) {
  if (!platform::FileExists(FileName)) return std::nullopt;
  platform::TStringList lines = platform::ReadLines(FileName);
  TDataLines result;
  if (TCrypt::IsEncryptedList(lines)) {
    TCrypt crypt(cmDecrypt);
    crypt.SetKey(TCrypt::ReadFileKey(lines));
    crypt.CryptList(lines);
    result.FirstLine = 2;
  }
  if (Sink != nullptr) CheckFileEncoding(Sink, FileName, lines, result.FirstLine);
  result.Lines.reserve(lines.size());
  for (const std::string& line : lines) result.Lines.push_back(platform::AnsiToUnicode(line));
  return result;
}

// Normalisation has to come first: ColumnInField undoes only the digit expansion and counts on the
// normalised text being its input.
std::u16string PrepareField(std::u16string_view Field) {
  return ExpandDigitWildcard(NormalizeText(Field));
}

// First is the prepared form of Fields[0], supplied by the caller. Too few fields end the check,
// while surplus ones only warn and the patterns are still examined.
void TLineCheck::Line(uint32_t LineNo, const std::u16string& Text,
                      const std::vector<std::u16string>& Fields,
                      const std::u16string& First) const {
  const std::u16string need = Number(Kind.MinFields) + u" (" + Kind.Fields + u")";
  if (Fields.empty()) return;  // an empty line separates, silently
  if (Fields.size() < Kind.MinFields) {
    const std::u16string first = PrepareField(Fields[0]);
    if (first == kPrior || first == kEndOfData) {
      Send(Sink, File, LineNo, TSeverity::Warning,
           u"the marker \"" + Fields[0] + u"\" does nothing on a line of " + Number(Fields.size()) +
               u" field(s): a " + Kind.Name + u" line needs " + need);
    } else {
      Send(Sink, File, LineNo, TSeverity::Warning,
           u"line skipped: " + Number(Fields.size()) + u" field(s), a " + Kind.Name +
               u" line needs " + need);
    }
    return;
  }
  if (Fields.size() > Kind.MinFields) {
    std::u16string rest;
    for (size_t i = Kind.MinFields; i < Fields.size(); ++i) {
      rest += (i > Kind.MinFields ? u" " : u"") + Fields[i];
    }
    const std::u16string start =
        HasBlankSplit(Text) ? u"a half-width blank splits the line into " : u"the line has ";
    Send(Sink, File, LineNo, TSeverity::Warning,
         start + Number(Fields.size()) + u" fields; only the first " + Number(Kind.MinFields) +
             u" are read and \"" + rest +
             u"\" is ignored (quote the field or use a full-width blank)");
  }
  // A marker line holds no patterns, but its field count has been checked by now.
  if (First == kPrior || First == kEndOfData) return;
  for (size_t i = 0; i < Kind.MinFields; ++i) {
    // Bit i of PatternFields marks field i as a pattern; the other fields are not parsed.
    if ((Kind.PatternFields & (1u << i)) == 0) continue;
    const std::u16string& raw = Fields[i];
    size_t wide = raw.find_first_of(kWideOperators);
    // The search runs on the raw field, since normalisation would already have replaced these
    // characters. Those behind a backslash are skipped, and only the first unescaped one is
    // reported.
    while (wide != std::u16string::npos && wide > 0 && raw[wide - 1] == u'\\') {
      wide = raw.find_first_of(kWideOperators, wide + 1);  // escaped: a character
    }
    if (wide != std::u16string::npos) {
      const std::u16string ch(1, raw[wide]);
      Send(Sink, File, LineNo, TSeverity::Warning,
           u"the full-width \"" + ch + u"\" in the pattern \"" + raw +
               u"\" becomes the operator \"" + NormalizeText(ch) +
               u"\" after normalisation; write \"\\" + ch + u"\" to match the character");
    }
    const std::u16string prepared = i == 0 ? First : PrepareField(raw);
    if (const auto fault = pattern::FindPatternFault(prepared)) {
      std::u16string reason(fault->Reason.begin(), fault->Reason.end());
      // The parser's column refers to the prepared pattern, so it is mapped back to the normalised
      // field before it is shown.
      Send(Sink, File, LineNo, TSeverity::Error,
           u"the pattern \"" + raw + u"\" does not parse: " + reason + u" at column " +
               Number(ColumnInField(NormalizeText(raw), fault->Column)) +
               u"; the entry never answers");
    }
  }
}

void TLineCheck::AfterEnd(const TDataLines& Data, size_t EndIndex) const {
  size_t hidden = 0;
  size_t first = 0;
  for (size_t i = EndIndex + 1; i < Data.Lines.size(); ++i) {
    if (Data.Lines[i].find_first_not_of(u" \t") == std::u16string::npos) continue;
    if (hidden++ == 0) first = i;
  }
  if (hidden == 0) return;
  Send(Sink, File, static_cast<uint32_t>(Data.FirstLine + first), TSeverity::Warning,
       Number(hidden) + u" line(s) after {ENDOFDATA} (line " + Number(Data.FirstLine + EndIndex) +
           u") are never read");
}

}  // namespace kiv
