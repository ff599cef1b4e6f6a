// Literal analysis of a parse tree: which texts every match must contain,
// and, for small finite patterns, exactly which texts it can match. Reads the
// tree only; builds no matcher.
//
// The rules: a literal character (or a class of one character) is itself;
// a concatenation joins the exact texts of neighbouring items into runs and
// keeps the best run or item set (the longest shortest member, then the
// fewest members); an alternation is the union of its branches (nothing if
// any branch has nothing); "?" and "*" give nothing; "+" gives its item's
// set, and an exact item under "+" also ends the run before it and starts
// the one after it ("ab+c" holds "ab" and "bc", "a+bcd" holds "abcd").
// "." and wider classes give
// nothing. Sets are kept free of members that contain another member.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pattern/PatternParser.h"

namespace kiv::pattern {

using TLiteralSet = std::vector<std::u16string>;

struct TLiteralInfo {
  // Every match of the pattern contains at least one of these; empty when
  // nothing can be said.
  TLiteralSet Required;
  // Every text the pattern can match, when there are few of them (anchors
  // count as the empty text here, so use it only for patterns without them).
  std::optional<TLiteralSet> Exact;
};

TLiteralInfo AnalyzeLiterals(const TParseTree& tree);

}  // namespace kiv::pattern
