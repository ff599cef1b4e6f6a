// Tags and variables in the author's text; see Scan.h.
#include "Scan.h"

#include <algorithm>

#include "Utils/TextUtils.h"

namespace kiv::lsp {

namespace {

// No kind is a prefix of another, so at most one can match at a position and their order does not
// matter.
constexpr std::u16string_view kKinds[] = {u"MEMO", u"COUNT", u"FLAG"};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Whether what follows a variable's name makes the tag set it.
bool SetsAfter(std::u16string_view Kind, std::u16string_view Rest) {
  // The first character after the digits is enough: "++" is caught by its first "+", and a name
  // that ends the line sets nothing.
  if (Rest.empty()) return false;
  const char16_t c = Rest[0];
  if (c == u':') return true;
  if (Kind == u"MEMO") return c == u'+' || c == u'C';
  if (Kind == u"COUNT") return c == u'+' || c == u'-';
  return c == u'!';
}

// The variable named at Begin of a normalised line (just past a "{").
std::optional<TVariableUse> UseAt(const std::u16string& N, std::size_t Begin) {
  for (const std::u16string_view kind : kKinds) {
    if (std::u16string_view(N).substr(Begin, kind.size()) != kind) continue;
    const std::size_t digits = Begin + kind.size();
    // Both digits are required, so "{MEMO5}" is no variable. The length test must come first, as
    // it guards the two reads.
    if (digits + 2 > N.size() || !IsDigit(N[digits]) || !IsDigit(N[digits + 1])) return {};
    TVariableUse use;
    use.Name = N.substr(Begin, kind.size() + 2);
    use.Span = {static_cast<int>(Begin), static_cast<int>(digits + 2)};
    use.Sets = SetsAfter(kind, std::u16string_view(N).substr(digits + 2));
    return use;
  }
  return {};
}

}  // namespace

// Matches braces with a stack of open positions. In "{A{B}}", column 3 lies in the pair 2–4, which
// closes first, giving 2 to 5; column 1 lies only in the outer pair, giving 0 to 6. A "}" with
// nothing open is ignored.
std::optional<TSpan> TagAround(std::u16string_view Line, int Column) {
  std::vector<int> open;
  std::optional<TSpan> found;
  for (int i = 0; i < static_cast<int>(Line.size()); ++i) {
    if (Line[i] == u'{') {
      open.push_back(i);
    } else if (Line[i] == u'}' && !open.empty()) {
      const int begin = open.back();
      open.pop_back();
      // The first pair to close around Column is the innermost one.
      if (begin <= Column && Column <= i && !found) found = TSpan{begin, i + 1};
    }
  }
  if (found) return found;
  // What is left on the stack was never closed. Going from the last one back finds the nearest "{"
  // at or before Column.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (*it <= Column) return TSpan{*it, static_cast<int>(Line.size())};
  }
  return {};
}

// Walks left from the cursor, counting each "}" so that its "{" is passed over. In "{A{B}" with
// Column 5, the inner pair cancels out and the "{" at 0 gives 1. A Column past the end is clamped,
// and one of 0 or less finds nothing.
std::optional<int> OpenTagBefore(std::u16string_view Line, int Column) {
  int depth = 0;
  const int end = std::min(Column, static_cast<int>(Line.size()));
  for (int i = end - 1; i >= 0; --i) {
    if (Line[i] == u'}') {
      ++depth;
    } else if (Line[i] == u'{') {
      if (depth == 0) return i + 1;
      --depth;
    }
  }
  return {};
}

std::vector<TVariableUse> VariableUses(const TLines& Lines) {
  std::vector<TVariableUse> uses;
  for (std::size_t line = 0; line < Lines.size(); ++line) {
    const std::u16string& raw = Lines[line];
    if (raw.find(u'{') == std::u16string::npos) continue;
    const std::u16string n = kiv::NormalizeText(raw);
    // Braces open tags as written; keywords compare normalised.
    for (std::size_t at = raw.find(u'{'); at != std::u16string::npos; at = raw.find(u'{', at + 1)) {
      if (std::optional<TVariableUse> use = UseAt(n, at + 1)) {
        use->Line = static_cast<int>(line);
        uses.push_back(std::move(*use));
      }
    }
  }
  return uses;
}

std::optional<std::u16string> VariableAt(std::u16string_view Line, int Column) {
  const std::u16string n = kiv::NormalizeText(Line);
  for (std::size_t at = Line.find(u'{'); at != std::u16string::npos; at = Line.find(u'{', at + 1)) {
    const std::optional<TVariableUse> use = UseAt(n, at + 1);
    // Accepts columns from the "{" to just past the digits: 0 to 7 for "{MEMO50:…}" at the line's
    // start. A cursor further on, in the tag's value, is not on the variable.
    if (use && static_cast<int>(at) <= Column && Column <= use->Span.End) return use->Name;
  }
  return {};
}

}  // namespace kiv::lsp
