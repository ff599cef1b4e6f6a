// The guide's tag table; see TagGuide.h.
#include "TagGuide.h"

#include "Character/Script/KeywordTable.h"
#include "Text.h"
#include "Utils/TextUtils.h"

namespace kiv::lsp {

namespace {

#include "TagTable.inc"

// The cells of a Markdown table row; "\|" is a bar inside a cell.
std::vector<std::u16string> Cells(std::u16string_view Row) {
  std::vector<std::u16string> cells;
  std::u16string cell;
  // Starts behind the opening bar and ends a cell at each further one, so "| `A` | b |" gives
  // "`A`" and "b". Text after the last bar is dropped.
  for (std::size_t i = 1; i < Row.size(); ++i) {
    if (Row[i] == u'\\' && i + 1 < Row.size() && Row[i + 1] == u'|') {
      cell += u'|';
      ++i;
    } else if (Row[i] == u'|') {
      const std::size_t first = cell.find_first_not_of(u' ');
      const std::size_t last = cell.find_last_not_of(u' ');
      // A cell of blanks only has no first character to cut from and becomes empty.
      cells.push_back(first == std::u16string::npos ? u"" : cell.substr(first, last - first + 1));
      cell.clear();
    } else {
      cell += Row[i];
    }
  }
  return cells;
}

std::vector<TTagDoc> ReadTable() {
  std::vector<TTagDoc> docs;
  const std::u16string text = kiv::analysis::FromUtf8(kGuideTagTable);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view row = std::u16string_view(text).substr(start, end - start);
    // Without a final line break end is text.size(), so start passes it and the loop ends.
    start = end + 1;
    // Only rows whose first cell opens with a backtick describe a tag; this passes over the
    // heading and the dashes below it.
    if (!row.starts_with(u"| `")) continue;
    const std::vector<std::u16string> cells = Cells(row);
    if (cells.size() < 4) continue;
    docs.push_back({PlainText(cells[0]), cells[1], cells[2], cells[3]});
  }
  return docs;
}

// The pointer leads into the static table of TagDocs, which does not change once built, so callers
// may keep it.
const TTagDoc* Find(std::u16string_view Keyword) {
  for (const TTagDoc& doc : TagDocs()) {
    if (doc.Keyword == Keyword) return &doc;
  }
  return nullptr;
}

}  // namespace

const std::vector<TTagDoc>& TagDocs() {
  // Parsed on the first call only; C++ makes this initialisation happen once even with several
  // threads.
  static const std::vector<TTagDoc> docs = ReadTable();
  return docs;
}

std::vector<const TTagDoc*> DocsForTag(std::u16string_view Text) {
  const std::u16string n = kiv::NormalizeText(Text);
  std::vector<const TTagDoc*> docs;
  const auto add = [&](std::u16string_view keyword) {
    if (const TTagDoc* doc = Find(keyword)) docs.push_back(doc);
  };
  // The condition is still unexpanded, so either outcome is possible and both rows are given. A
  // literal "NOT:TRUE" or "NOT:FALSE" is already decided and goes on to the keyword search.
  if (n.starts_with(u"NOT:") && n != u"NOT:TRUE" && n != u"NOT:FALSE") {
    add(u"NOT:TRUE");
    add(u"NOT:FALSE");
    return docs;
  }
  if (n.starts_with(u"IF") && !n.starts_with(u"IFTRUE") && !n.starts_with(u"IFFALSE")) {
    add(u"IFTRUE");
    add(u"IFFALSE");
    return docs;
  }
  std::u16string_view best;
  for (const kiv::TKeyword& keyword : kiv::KeywordTable()) {
    const bool fits = keyword.When.Exact ? n == keyword.Name : n.starts_with(keyword.Name);
    // The longest fitting keyword wins whatever the table's order, so a keyword that begins
    // another does not hide it.
    if (fits && keyword.Name.size() > best.size()) best = keyword.Name;
  }
  // A keyword for which the guide has no row adds nothing.
  if (!best.empty()) add(best);
  return docs;
}

std::u16string PlainText(std::u16string_view Markdown) {
  std::u16string plain;
  for (std::size_t i = 0; i < Markdown.size(); ++i) {
    if (Markdown[i] != u'`') plain += Markdown[i];
  }
  return plain;
}

}  // namespace kiv::lsp
