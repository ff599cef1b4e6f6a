// Texts that patterns can match, on their automata; see Inclusion.h.
#include "Inclusion.h"

#include <algorithm>
#include <unordered_map>

#include "Alphabet.h"

namespace kiv::analysis {
namespace {

using pattern::TMachine;
using TOp = TMachine::TOp;
using TTestKind = TMachine::TTestKind;

constexpr uint32_t kAtLineStart = 1;
constexpr uint32_t kAtLineEnd = 2;
constexpr uint32_t kAccepted = UINT32_MAX;  // the union has matched: for good

// What stands before a position (None at the start) and after it (None at
// the end), for the anchors.
enum TSide : uint8_t { kNone, kCR, kLF, kOther };

TSide SideOf(TCharKind k) { return k == TCharKind::CR ? kCR : k == TCharKind::LF ? kLF : kOther; }

// The line position between Prev and Next, as the matcher's ContextAt.
uint32_t Context(TSide prev, TSide next) {
  uint32_t ctx = 0;
  if (prev == kNone || prev == kLF || (prev == kCR && next != kLF)) ctx |= kAtLineStart;
  if (next == kNone || next == kCR || (next == kLF && prev != kCR)) ctx |= kAtLineEnd;
  return ctx;
}

struct TVectorHash {
  size_t operator()(const std::vector<uint32_t>& v) const {
    size_t h = v.size();
    for (uint32_t x : v) h = h * 0x9E3779B97F4A7C15ull + x;
    return h;
  }
};

// One union determinised on demand: a state is the set of instructions
// waiting to be followed (after the last character), all its patterns
// starting again at every position, since each searches the whole text.
class TExplorer {
 public:
  TExplorer(const TPatternUnion& Union, const std::vector<TBlock>& Blocks)
      : FCode(Union.Code()), FBlocks(Blocks), FMark(FCode.Insts.size(), 0) {
    Intern({});
  }

  static constexpr uint32_t kStart = 0;

  // The state after one more block (kAccepted once a match was found).
  uint32_t Step(uint32_t State, TSide Prev, uint32_t Block) {
    const TSide next = SideOf(FBlocks[Block].Kind);
    const uint64_t key = (uint64_t{State} * FBlocks.size() + Block) * 4 + Anchored(Prev);
    if (const auto it = FSteps.find(key); it != FSteps.end()) return it->second;
    std::vector<uint32_t> tests;
    uint32_t result = kAccepted;
    if (!Close(State, Context(Prev, next), &tests)) {
      std::vector<uint32_t> after;
      for (uint32_t at : tests) {
        if (Passes(FCode.Insts[at].Test, FBlocks[Block])) after.push_back(at + 1);
      }
      std::sort(after.begin(), after.end());
      after.erase(std::unique(after.begin(), after.end()), after.end());
      result = Intern(std::move(after));
    }
    FSteps.emplace(key, result);
    return result;
  }

  // Whether a match ends the text here.
  bool AcceptsAtEnd(uint32_t State, TSide Prev) {
    return State == kAccepted || Close(State, Context(Prev, kNone), nullptr);
  }

  size_t States() const { return FSets.size(); }

 private:
  uint32_t Anchored(TSide Prev) const { return FCode.HasAnchors ? Prev : 0; }

  uint32_t Intern(std::vector<uint32_t> Set) {
    const auto [it, added] = FIds.emplace(std::move(Set), static_cast<uint32_t>(FSets.size()));
    if (added) FSets.push_back(&it->first);
    return it->second;
  }

  // Follows the empty moves from the state and every start; true when one
  // reaches a match. Tests receives the character tests reached.
  bool Close(uint32_t State, uint32_t Ctx, std::vector<uint32_t>* Tests) {
    ++FGeneration;
    FStack.assign(FSets[State]->begin(), FSets[State]->end());
    FStack.insert(FStack.end(), FCode.Starts.begin(), FCode.Starts.end());
    while (!FStack.empty()) {
      const uint32_t at = FStack.back();
      FStack.pop_back();
      if (FMark[at] == FGeneration) continue;
      FMark[at] = FGeneration;
      const auto& inst = FCode.Insts[at];
      switch (inst.Op) {
        case TOp::Consume:
          if (Tests != nullptr) Tests->push_back(at);
          break;
        case TOp::Split:
          FStack.push_back(inst.Y);
          FStack.push_back(inst.X);
          break;
        case TOp::Jmp:
          FStack.push_back(inst.X);
          break;
        case TOp::Bol:
          if (Ctx & kAtLineStart) FStack.push_back(at + 1);
          break;
        case TOp::Eol:
          if (Ctx & kAtLineEnd) FStack.push_back(at + 1);
          break;
        case TOp::Match:
          return true;
      }
    }
    return false;
  }

  // Every character of a block passes a test alike: the blocks are cut at
  // every key the tests name.
  bool Passes(const TMachine::TTest& t, const TBlock& b) const {
    switch (t.Kind) {
      case TTestKind::Char:
        return b.Lo == b.Hi && b.Sample == t.Ch;
      case TTestKind::Any:
        return true;
      case TTestKind::Class:
        break;
    }
    const auto* begin = FCode.Ranges.data() + t.First;
    const auto* end = begin + t.Count;
    const auto* r = std::lower_bound(begin, end, b.Lo,
                                     [](const pattern::TRange& x, uint32_t v) { return x.Hi < v; });
    return (r != end && r->Lo <= b.Lo) != t.Negated;
  }

  const TPatternUnion::TCode& FCode;
  const std::vector<TBlock>& FBlocks;
  std::unordered_map<std::vector<uint32_t>, uint32_t, TVectorHash> FIds;
  std::vector<const std::vector<uint32_t>*> FSets;
  std::unordered_map<uint64_t, uint32_t> FSteps;
  std::vector<uint32_t> FMark;
  uint32_t FGeneration = 0;
  std::vector<uint32_t> FStack;
};

// The keys the tests of a union name.
void AddTested(const TPatternUnion& Union, std::vector<pattern::TRange>& Tested) {
  const auto& code = Union.Code();
  Tested.insert(Tested.end(), code.Ranges.begin(), code.Ranges.end());
  for (const auto& inst : code.Insts) {
    if (inst.Op == TOp::Consume && inst.Test.Kind == TTestKind::Char) {
      const uint32_t key = pattern::ClassKey(inst.Test.Ch);
      Tested.push_back({key, key});
    }
  }
}

// A node of the product walk: each union's state, what stands before, the
// length so far (up to the minimum), and how the walk came here.
struct TNode {
  std::vector<uint32_t> States;  // Must..., then MustNot
  TSide Prev;
  uint32_t Length;
  uint32_t Parent;
  uint32_t Block;
};

}  // namespace

TPatternUnion::TPatternUnion(const std::vector<const pattern::TParseTree*>& Trees) {
  for (const pattern::TParseTree* tree : Trees) {
    auto insts = pattern::ThompsonProgram(*tree);
    const auto offset = static_cast<uint32_t>(FCode.Insts.size());
    const auto rangeOffset = static_cast<uint32_t>(FCode.Ranges.size());
    for (auto& inst : insts) {
      if (inst.Op == TOp::Split || inst.Op == TOp::Jmp) {
        inst.X += offset;
        inst.Y += offset;
      }
      if (inst.Op == TOp::Consume && inst.Test.Kind == TTestKind::Class) {
        inst.Test.First += rangeOffset;
      }
    }
    FCode.Starts.push_back(offset);
    FCode.Insts.insert(FCode.Insts.end(), insts.begin(), insts.end());
    FCode.Ranges.insert(FCode.Ranges.end(), tree->Ranges.begin(), tree->Ranges.end());
    FCode.HasAnchors = FCode.HasAnchors || tree->HasAnchors;
  }
}

TTextResult FindText(const TTextQuery& Query) {
  std::vector<const TPatternUnion*> unions = Query.Must;
  if (Query.MustNot != nullptr) unions.push_back(Query.MustNot);
  std::vector<pattern::TRange> tested;
  for (const TPatternUnion* u : unions) AddTested(*u, tested);
  const std::vector<TBlock> blocks = PartitionAlphabet(tested, Query.LineBreaks);
  std::vector<TExplorer> explorers;
  explorers.reserve(unions.size());
  for (const TPatternUnion* u : unions) explorers.emplace_back(*u, blocks);
  const size_t must = Query.Must.size();
  const bool hasMustNot = Query.MustNot != nullptr;

  std::vector<TNode> nodes;
  std::unordered_map<std::vector<uint32_t>, uint32_t, TVectorHash> seen;
  auto keyOf = [](const TNode& n) {
    std::vector<uint32_t> key = n.States;
    key.push_back(n.Prev);
    key.push_back(n.Length);
    return key;
  };
  nodes.push_back(
      {std::vector<uint32_t>(unions.size(), TExplorer::kStart), kNone, 0, UINT32_MAX, 0});
  seen.emplace(keyOf(nodes[0]), 0);
  const auto minLength = static_cast<uint32_t>(Query.MinLength);
  for (uint32_t at = 0; at < nodes.size(); ++at) {
    const TNode node = nodes[at];
    if (node.Length >= minLength) {
      bool found = true;
      for (size_t i = 0; i < must && found; ++i) {
        found = explorers[i].AcceptsAtEnd(node.States[i], node.Prev);
      }
      if (found && hasMustNot) found = !explorers[must].AcceptsAtEnd(node.States[must], node.Prev);
      if (found) {
        TTextResult result{TFound::Text, {}};
        for (uint32_t n = at; nodes[n].Parent != UINT32_MAX; n = nodes[n].Parent) {
          result.Text.push_back(blocks[nodes[n].Block].Sample);
        }
        std::reverse(result.Text.begin(), result.Text.end());
        return result;
      }
    }
    for (uint32_t b = 0; b < blocks.size(); ++b) {
      TNode next{std::vector<uint32_t>(unions.size()), SideOf(blocks[b].Kind),
                 std::min(node.Length + 1, minLength), at, b};
      bool dead = false;
      for (size_t i = 0; i < unions.size() && !dead; ++i) {
        const uint32_t s = node.States[i];
        next.States[i] = s == kAccepted ? kAccepted : explorers[i].Step(s, node.Prev, b);
        dead = hasMustNot && i == must && next.States[i] == kAccepted;
      }
      if (dead) continue;
      if (!seen.emplace(keyOf(next), static_cast<uint32_t>(nodes.size())).second) continue;
      nodes.push_back(std::move(next));
      if (nodes.size() > Query.Bound) return {TFound::Undecided, {}};
    }
  }
  return {TFound::None, {}};
}

}  // namespace kiv::analysis
