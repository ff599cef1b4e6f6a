// An index of many patterns by their required literals, so that one pass
// over a text names the few patterns that can match it.
//
// Every pattern is analysed once (parsed, no matcher built) for a set of
// literals of which every match contains one. The literals of all patterns
// form one Aho-Corasick automaton over UTF-16 units; a pattern without such
// a set (".*", classes only) is kept in a short list that is always offered.
// A pattern that cannot be parsed is left out: it never matches.
//
// Candidates is a superset of the patterns that match (each must still be
// searched for real) and never misses one. The index owns its automaton and
// lists; it holds no pattern texts once built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kiv {

class TLiteralIndex {
 public:
  // Analyses Pattern and files it under Id. After a Clear, ids are added in
  // increasing order, then Build is called once.
  void Add(uint32_t Id, std::u16string_view Pattern);
  void Build();
  // Replaces Out with the ids, ascending and each once, whose patterns may
  // match Text.
  void Candidates(std::u16string_view Text, std::vector<uint32_t>& Out) const;
  void Clear();

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  uint32_t Step(uint32_t Node, char16_t Ch) const;
  uint32_t Child(uint32_t Node, char16_t Ch) const;
  void BuildTrie(std::vector<std::pair<std::u16string, uint32_t>>& Literals);
  void BuildLinks();

  // (literal, id) pairs waiting for Build.
  std::vector<std::pair<std::u16string, uint32_t>> FPending;
  // Ids offered for every text, ascending.
  std::vector<uint32_t> FAlways;

  // The automaton, node 0 the root. The edges of node n are
  // FEdgeChar/FEdgeTarget[FEdgeStart[n] .. FEdgeStart[n + 1]), sorted by
  // character; its ids are FPosting[FPostStart[n] .. FPostStart[n + 1]).
  std::vector<uint32_t> FEdgeStart;
  std::vector<char16_t> FEdgeChar;
  std::vector<uint32_t> FEdgeTarget;
  std::vector<uint32_t> FFail;
  // The nearest node, this one or one down the failure chain, that has ids.
  std::vector<uint32_t> FOutput;
  std::vector<uint32_t> FPostStart;
  std::vector<uint32_t> FPosting;
};

}  // namespace kiv
