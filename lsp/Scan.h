// Where things stand in the author's text, for the features that point at
// them: the tag around a position, and every use of a variable. Columns are
// UTF-16 units, 0-based, as the protocol counts them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Workspace.h"

namespace kiv::lsp {

struct TSpan {
  int Begin = 0, End = 0;  // [Begin, End)
};

// The innermost brace pair holding Column (a column on either brace counts):
// from its "{" to just past its "}", or to the line's end when it is not
// closed. Nothing outside every pair.
std::optional<TSpan> TagAround(std::u16string_view Line, int Column);

// An unclosed "{" before Column on its line: the column just past it.
std::optional<int> OpenTagBefore(std::u16string_view Line, int Column);

struct TVariableUse {
  std::u16string Name;  // "MEMO50", "COUNT57", "FLAG61" (upper case)
  int Line = 0;
  TSpan Span;         // the name as written, after its "{"
  bool Sets = false;  // the tag changes the variable (":", "+", "-", "C", "!", "++", "--")
};

// Every variable tag in the lines, compared as the interpreter does after
// normalisation ({memo50}, {ＭＥＭＯ５０} are MEMO50).
std::vector<TVariableUse> VariableUses(const TLines& Lines);

// The variable whose name holds Column, with its tag: "MEMO50" for a column
// in "{MEMO50:…}".
std::optional<std::u16string> VariableAt(std::u16string_view Line, int Column);

}  // namespace kiv::lsp
