// The outline of a file; see Features.h.
#include "Data/DataFile.h"
#include "Features.h"
#include "Text.h"
#include "Utils/CommaText.h"
#include "Utils/TextUtils.h"

namespace kiv::lsp {

using kiv::analysis::ToUtf8;
using nlohmann::json;

namespace {

// The protocol's SymbolKind values used here.
enum TSymbolKind { kNamespace = 3, kProperty = 7, kField = 8 };

constexpr std::size_t kShown = 24;  // characters of a field in an outline name

// The limit counts UTF-16 units: a text of 24 is kept whole, one of 25 becomes its first 24 and an
// ellipsis. An empty text gets a placeholder because the protocol does not allow an empty symbol
// name.
std::u16string Shortened(const std::u16string& Text) {
  if (Text.empty()) return u"(empty)";
  return Text.size() <= kShown ? Text : Text.substr(0, kShown) + u"…";
}

json Symbol(const std::u16string& Name, int Kind, int First, int Last, int LastEnd) {
  // Lines and characters count from 0, and LastEnd is the length of the last line, so the range
  // stops just behind its last character.
  const json range = {{"start", {{"line", First}, {"character", 0}}},
                      {"end", {{"line", Last}, {"character", LastEnd}}}};
  // The protocol wants selectionRange inside range; using the same one for both meets that.
  return {{"name", ToUtf8(Name)}, {"kind", Kind}, {"range", range}, {"selectionRange", range}};
}

struct TLineFormat {
  std::size_t MinFields;  // fewer: the engine skips the line
  std::size_t Answer;     // the field that is the answer
};

// An A line holds two fields before its answer, the others one. The result goes unused for C,
// whose lines are not split.
TLineFormat FormatOf(TDataKind Kind) {
  switch (Kind) {
    case TDataKind::Control:
      return {2, 1};
    case TDataKind::A:
      return {3, 2};
    default:
      return {2, 1};
  }
}

// Groups of entries, each ended by a {PRIOR} line; {ENDOFDATA} ends the file.
class TOutline {
 public:
  void Entry(const std::u16string& Name, int Line, int End) {
    if (FEntries.empty()) FFirst = Line;
    FEntries.push_back(Symbol(Name, kField, Line, Line, End));
    FLast = Line;
    FLastEnd = End;
  }
  void EndGroup() {
    // Two {PRIOR} lines in a row, or one before any entry, add no group and use up no group
    // number.
    if (FEntries.empty()) return;
    json group =
        Symbol(u"group " + kiv::analysis::Decimal(++FGroups), kNamespace, FFirst, FLast, FLastEnd);
    // The count has to be taken before the entries are moved out below.
    group["detail"] = std::to_string(FEntries.size()) + " entries";
    group["children"] = std::move(FEntries);
    FEntries = json::array();
    FSymbols.push_back(std::move(group));
  }
  json Take() {
    // Closes the last group when no {PRIOR} line ended it. The symbols are moved out, so an
    // outline can be taken only once.
    EndGroup();
    return std::move(FSymbols);
  }

 private:
  json FSymbols = json::array(), FEntries = json::array();
  int FGroups = 0, FFirst = 0, FLast = 0, FLastEnd = 0;
};

json DataFileSymbols(const TLines& Lines, TDataKind Kind) {
  TOutline outline;
  const TLineFormat format = FormatOf(Kind);
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    const std::u16string& line = Lines[i];
    const int number = static_cast<int>(i), end = static_cast<int>(line.size());
    std::vector<std::u16string> fields;
    std::u16string first;
    // A C line is one text as a whole, so commas in it separate nothing and no number of fields is
    // asked for.
    if (Kind == TDataKind::C) {
      first = kiv::NormalizeText(line);
    } else {
      fields = kiv::SplitCommaText(line);
      // This comes before the marker tests, so in a split file a marker counts only on a line with
      // enough fields: "{PRIOR},-" ends a group in a B file.
      if (fields.size() < format.MinFields) continue;
      first = kiv::PrepareField(fields[0]);
    }
    if (first == kiv::kEndOfData) break;
    if (first == kiv::kPrior) {
      outline.EndGroup();
      continue;
    }
    std::u16string name;
    if (Kind == TDataKind::C) {
      name = Shortened(line);
    } else {
      // Joins the fields up to the answer, each shortened by itself: the B line "ア,x" is shown as
      // "ア → x". Fields after the answer are left out.
      for (std::size_t f = 0; f < format.Answer; ++f) name += Shortened(fields[f]) + u" → ";
      name += Shortened(fields[format.Answer]);
    }
    outline.Entry(name, number, end);
  }
  return outline.Take();
}

json CharacterFileSymbols(const TLines& Lines) {
  json symbols = json::array();
  // Lines come in pairs, a name and then its value. Of five lines, those at 0 and 2 start a pair
  // and the last one, without a value, is left out. Writing i + 1 on the left keeps an empty file
  // from wrapping size() - 1 around.
  for (std::size_t i = 0; i + 1 < Lines.size(); i += 2) {
    json symbol = Symbol(Shortened(Lines[i]), kProperty, static_cast<int>(i),
                         static_cast<int>(i + 1), static_cast<int>(Lines[i + 1].size()));
    symbol["detail"] = ToUtf8(Lines[i + 1]);
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}

}  // namespace

json DocumentSymbols(const TWorkspace& Workspace, const std::u16string& Path) {
  const TLines lines = Workspace.Lines(Path);
  // Asked first because KindOf answers B for a path that no list names, which would outline a
  // character file as data.
  if (Workspace.IsCharacter(Path)) return CharacterFileSymbols(lines);
  return DataFileSymbols(lines, Workspace.KindOf(Path));
}

}  // namespace kiv::lsp
