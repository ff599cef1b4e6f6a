// A small reference matcher over the pattern parse tree, for tests and fuzz
// targets that check the engine's matcher: it works straight from the
// dialect's meaning of each node (PatternParser.h), with none of the
// engine's compilation, so the two share only the parser.
//
// For a node and a start position it computes the set of positions where a
// match of the node can end (memoised, so the cost is polynomial in the
// pattern and the text); a search succeeds when the root can end anywhere
// from any start. Meant for short texts and small patterns; it recurses
// along the tree, so keep patterns far below the parser's nesting limit.
// Header-only, so each test program and fuzz target uses it without linking
// another library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "pattern/PatternParser.h"

namespace kiv::test {

class TReferenceMatcher {
 public:
  TReferenceMatcher(const pattern::TParseTree& tree, std::u16string_view text)
      : FTree(tree), FText(text) {}

  // True when the pattern matches somewhere in the text.
  bool Search() {
    for (size_t start = 0; start <= FText.size(); ++start)
      if (!Ends(FTree.Root, start).empty()) return true;
    return false;
  }

 private:
  using TEnds = std::vector<size_t>;  // ascending, each once

  static constexpr char16_t kCR = 13;
  static constexpr char16_t kLF = 10;

  // "^": the start of the text, after LF, or after a CR not followed by LF.
  bool AtLineStart(size_t p) const {
    if (p == 0) return true;
    const char16_t before = FText[p - 1];
    return before == kLF || (before == kCR && (p == FText.size() || FText[p] != kLF));
  }
  // "$": the end of the text, before CR, or before an LF not after a CR.
  bool AtLineEnd(size_t p) const {
    if (p == FText.size()) return true;
    const char16_t at = FText[p];
    return at == kCR || (at == kLF && (p == 0 || FText[p - 1] != kCR));
  }

  bool InClass(const pattern::TNode& node, char16_t c) const {
    // Ranges hold keys: code page 932 codes, as the matcher compares them.
    const uint32_t key = pattern::ClassKey(c);
    bool in = false;
    for (uint32_t i = node.First; i < node.First + node.Count; ++i)
      in = in || (FTree.Ranges[i].Lo <= key && key <= FTree.Ranges[i].Hi);
    return in != node.Negated;
  }

  static void Merge(TEnds& into, const TEnds& from) {
    TEnds out;
    std::set_union(into.begin(), into.end(), from.begin(), from.end(), std::back_inserter(out));
    into = std::move(out);
  }

  // Every end reachable from the positions in From by zero or more matches
  // of Child.
  TEnds Closure(uint32_t child, TEnds from) {
    TEnds reached = from;
    while (!from.empty()) {
      TEnds next;
      for (size_t p : from) Merge(next, Ends(child, p));
      TEnds fresh;
      std::set_difference(next.begin(), next.end(), reached.begin(), reached.end(),
                          std::back_inserter(fresh));
      Merge(reached, fresh);
      from = std::move(fresh);
    }
    return reached;
  }

  const TEnds& Ends(uint32_t index, size_t start) {
    const auto key = std::make_pair(index, start);
    if (auto found = FMemo.find(key); found != FMemo.end()) return found->second;
    TEnds ends = Compute(index, start);
    return FMemo.emplace(key, std::move(ends)).first->second;
  }

  TEnds Compute(uint32_t index, size_t start) {
    using pattern::TNodeKind;
    const pattern::TNode& node = FTree[index];
    const bool more = start < FText.size();
    const uint32_t* children = FTree.ChildrenOf(node);
    switch (node.Kind) {
      case TNodeKind::Empty:
        return {start};
      case TNodeKind::Literal:
        return more && FText[start] == node.Ch ? TEnds{start + 1} : TEnds{};
      case TNodeKind::Any:
        return more ? TEnds{start + 1} : TEnds{};
      case TNodeKind::Class:
        return more && InClass(node, FText[start]) ? TEnds{start + 1} : TEnds{};
      case TNodeKind::Bol:
        return AtLineStart(start) ? TEnds{start} : TEnds{};
      case TNodeKind::Eol:
        return AtLineEnd(start) ? TEnds{start} : TEnds{};
      case TNodeKind::Concat: {
        TEnds at{start};
        for (uint32_t i = 0; i < node.Count && !at.empty(); ++i) {
          TEnds next;
          for (size_t p : at) Merge(next, Ends(children[i], p));
          at = std::move(next);
        }
        return at;
      }
      case TNodeKind::Alt: {
        TEnds all;
        for (uint32_t i = 0; i < node.Count; ++i) Merge(all, Ends(children[i], start));
        return all;
      }
      case TNodeKind::Quest: {
        TEnds ends = Ends(children[0], start);
        Merge(ends, {start});
        return ends;
      }
      case TNodeKind::Star:
        return Closure(children[0], {start});
      case TNodeKind::Plus:
        return Closure(children[0], Ends(children[0], start));
    }
    return {};
  }

  const pattern::TParseTree& FTree;
  std::u16string_view FText;
  std::map<std::pair<uint32_t, size_t>, TEnds> FMemo;
};

}  // namespace kiv::test
