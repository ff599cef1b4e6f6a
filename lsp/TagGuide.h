// What the server says about a tag: the rows of the author's guide's tag
// table (compiled in from docs/authoring.md, which a test keeps in step with
// the engine's keyword table), found through the keyword table as the
// interpreter finds a tag's handler.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv::lsp {

struct TTagDoc {
  std::u16string Keyword;               // "MEMO", "IFTRUE", "+"
  std::u16string Form, Value, Example;  // Markdown, as the guide writes them
};

// Every row of the guide's table, in its order.
const std::vector<TTagDoc>& TagDocs();

// The rows a tag written as Text (between its braces, inner tags not
// expanded) can be taken as: the longest keyword it begins with (the whole
// text for a keyword that must stand alone); both rows of "IF" and "NOT:",
// whose keyword depends on the expanded condition. None for a brace pair with
// no keyword.
std::vector<const TTagDoc*> DocsForTag(std::u16string_view Text);

// Markdown with its code backticks removed, for plain-text places.
std::u16string PlainText(std::u16string_view Markdown);

}  // namespace kiv::lsp
