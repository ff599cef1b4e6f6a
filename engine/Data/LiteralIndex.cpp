// The literal index of many patterns; see LiteralIndex.h.
#include "Data/LiteralIndex.h"

#include <algorithm>

#include "pattern/Pattern.h"

namespace kiv {

// Finds, in one pass over a text, the ids of the patterns whose required literals occur in it. Add
// sends each pattern either to the pending literals or to the list offered for every text; Build
// sorts the pending pairs, lays them out as a trie and then links it, in that order, because the
// links are computed from the finished edge arrays. Build also empties the pending list, so a
// second Build without a Clear would replace the earlier literals instead of joining them.
void TLiteralIndex::Add(uint32_t Id, std::u16string_view Pattern) {
  std::vector<std::u16string> literals;
  try {
    literals = pattern::AnalyzePattern(Pattern);
  } catch (const pattern::EbmREToken&) {
    return;  // never matches, so never a candidate
  }
  // An empty literal would be filed at the root, whose output stays kNone, so Candidates would
  // never report it; such a pattern must go to FAlways.
  const bool anyEmpty = std::any_of(literals.begin(), literals.end(),
                                    [](const std::u16string& l) { return l.empty(); });
  if (literals.empty() || anyEmpty) {
    FAlways.push_back(Id);
    return;
  }
  for (std::u16string& literal : literals) FPending.emplace_back(std::move(literal), Id);
}

void TLiteralIndex::Build() {
  std::vector<std::pair<std::u16string, uint32_t>> literals;
  literals.swap(FPending);
  std::sort(literals.begin(), literals.end());
  // One pattern can yield the same literal twice. Sorting puts equal pairs side by side, while one
  // literal shared by different ids keeps a pair for each.
  literals.erase(std::unique(literals.begin(), literals.end()), literals.end());
  BuildTrie(literals);
  BuildLinks();
}

void TLiteralIndex::Clear() { *this = TLiteralIndex(); }

namespace {

// Turns (key, value) pairs into a compressed row layout: Start[k] ..
// Start[k + 1] are the positions of key k's values, in their given order.
template <class T>
void GroupByKey(const std::vector<uint32_t>& Keys, const std::vector<T>& Values, size_t KeyCount,
                std::vector<uint32_t>& Start, std::vector<T>& Grouped) {
  Start.assign(KeyCount + 1, 0);
  // Counting one place late lets the running sum turn counts into starts: keys 0, 0, 2 with
  // KeyCount 3 give 0, 2, 0, 1, then 0, 2, 2, 3, so key 1 has an empty row.
  for (uint32_t key : Keys) ++Start[key + 1];
  for (size_t k = 0; k < KeyCount; ++k) Start[k + 1] += Start[k];
  std::vector<uint32_t> next(Start.begin(), Start.end() - 1);
  Grouped.resize(Values.size());
  for (size_t i = 0; i < Keys.size(); ++i) Grouped[next[Keys[i]]++] = Values[i];
}

}  // namespace

// The literals arrive sorted, so each one shares its path with the one before
// it as far as their common prefix, and the children of every node appear in
// increasing character order.
void TLiteralIndex::BuildTrie(std::vector<std::pair<std::u16string, uint32_t>>& Literals) {
  std::vector<uint32_t> edgeParent, edgeTarget, postNode, postId;
  std::vector<char16_t> edgeChar;
  std::vector<uint32_t> path{0};
  std::u16string_view previous;
  uint32_t nodeCount = 1;
  for (const auto& [literal, id] : Literals) {
    size_t common = 0;
    while (common < previous.size() && common < literal.size() &&
           previous[common] == literal[common])
      ++common;
    // path[d] is the node at depth d of the previous literal. After "abc" it is 0, 1, 2, 3; "abd"
    // shares two characters, so it is cut to 0, 1, 2 and node 4 is hung under node 2.
    path.resize(common + 1);
    for (size_t d = common; d < literal.size(); ++d) {
      edgeParent.push_back(path[d]);
      edgeChar.push_back(literal[d]);
      edgeTarget.push_back(nodeCount);
      path.push_back(nodeCount++);
    }
    postNode.push_back(path[literal.size()]);
    postId.push_back(id);
    previous = literal;
  }
  std::vector<uint32_t> unused;
  GroupByKey(edgeParent, edgeChar, nodeCount, FEdgeStart, FEdgeChar);
  GroupByKey(edgeParent, edgeTarget, nodeCount, unused, FEdgeTarget);
  GroupByKey(postNode, postId, nodeCount, FPostStart, FPosting);
}

// Breadth first, so a node's failure target (a shorter node) is final before
// the node's children need it.
void TLiteralIndex::BuildLinks() {
  const size_t nodeCount = FEdgeStart.size() - 1;
  FFail.assign(nodeCount, 0);
  FOutput.assign(nodeCount, kNone);
  std::vector<uint32_t> order{0};
  order.reserve(nodeCount);
  for (size_t q = 0; q < order.size(); ++q) {
    const uint32_t node = order[q];
    for (uint32_t e = FEdgeStart[node]; e < FEdgeStart[node + 1]; ++e) {
      const uint32_t child = FEdgeTarget[e];
      // A child of the root must fail to the root: Step from the root would return the child
      // itself, and a node failing to itself would make Step loop forever.
      const uint32_t fail = node == 0 ? 0 : Step(FFail[node], FEdgeChar[e]);
      FFail[child] = fail;
      FOutput[child] = FPostStart[child] < FPostStart[child + 1] ? child : FOutput[fail];
      order.push_back(child);
    }
  }
}

uint32_t TLiteralIndex::Child(uint32_t Node, char16_t Ch) const {
  const auto first = FEdgeChar.begin() + FEdgeStart[Node];
  const auto last = FEdgeChar.begin() + FEdgeStart[Node + 1];
  // The binary search relies on the sorted edges that the sorted literals produce.
  const auto it = std::lower_bound(first, last, Ch);
  if (it == last || *it != Ch) return kNone;
  return FEdgeTarget[it - FEdgeChar.begin()];
}

uint32_t TLiteralIndex::Step(uint32_t Node, char16_t Ch) const {
  for (;;) {
    const uint32_t child = Child(Node, Ch);
    if (child != kNone) return child;
    if (Node == 0) return 0;
    Node = FFail[Node];
  }
}

void TLiteralIndex::Candidates(std::u16string_view Text, std::vector<uint32_t>& Out) const {
  Out.clear();
  if (!FEdgeStart.empty()) {
    uint32_t node = 0;
    for (char16_t ch : Text) {
      node = Step(node, ch);
      // Reports every literal ending at this character, longest first: with "she" and "he" filed,
      // reaching "she" yields its ids, then those of "he".
      for (uint32_t hit = FOutput[node]; hit != kNone; hit = FOutput[FFail[hit]])
        Out.insert(Out.end(), FPosting.begin() + FPostStart[hit],
                   FPosting.begin() + FPostStart[hit + 1]);
    }
    std::sort(Out.begin(), Out.end());
    Out.erase(std::unique(Out.begin(), Out.end()), Out.end());
  }
  const size_t found = Out.size();
  Out.insert(Out.end(), FAlways.begin(), FAlways.end());
  // Both halves are ascending and share no id, since Add files an id in only one of them, so the
  // merge needs no second removal of duplicates.
  std::inplace_merge(Out.begin(), Out.begin() + found, Out.end());
}

}  // namespace kiv
