// Texts that patterns can match, on their automata; see Inclusion.h.
#include "Inclusion.h"

#include <algorithm>
#include <span>

#include "Alphabet.h"
#include "SequenceIds.h"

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

// One union determinised on demand: a state is the set of instructions
// waiting to be followed (after the last character), all its patterns
// starting again at every position, since each searches the whole text.
// The walk asks for every block after a state at once, so a state's steps
// are made together, from one closure, into a row of a dense table.
class TExplorer {
 public:
  TExplorer(const TPatternUnion& Union, const std::vector<TBlock>& Blocks)
      : FCode(Union.Code()),
        FBlocks(Blocks),
        FPrevs(FCode.HasAnchors ? 4 : 1),
        FMark(FCode.Insts.size(), 0),
        FPassing(FCode.Insts.size(), {kNoRow, kNoRow}),
        FContexts(Blocks.size()),
        FAfter(Blocks.size()) {
    Intern({});
  }

  static constexpr uint32_t kStart = 0;

  // The state after each block (kAccepted once a match was found), by
  // block; valid until this explorer makes its next row.
  const uint32_t* Steps(uint32_t State, TSide Prev) {
    const size_t row = Row(State, Prev);
    if (FRowAt[row] == kNoRow) {
      const uint32_t at = FillRow(State, Prev);
      FRowAt[row] = at;
    }
    return FSteps.data() + FRowAt[row];
  }

  // Whether a match ends the text here.
  bool AcceptsAtEnd(uint32_t State, TSide Prev) {
    if (State == kAccepted) return true;
    uint8_t& known = FAtEnd[Row(State, Prev)];
    if (known == kUnknown) known = Close(State, Context(Prev, kNone)) ? kYes : kNo;
    return known == kYes;
  }

 private:
  static constexpr uint32_t kNoRow = UINT32_MAX;
  static constexpr uint8_t kUnknown = 0, kNo = 1, kYes = 2;

  // A state's rows and ends: one per side before it when the patterns
  // look at line positions, else one.
  size_t Row(uint32_t State, TSide Prev) const {
    return size_t{State} * FPrevs + (FCode.HasAnchors ? Prev : 0);
  }

  uint32_t Intern(std::span<const uint32_t> Set) {
    const auto [id, added] = FSets.Intern(Set);
    if (added) {
      FRowAt.resize(FRowAt.size() + FPrevs, kNoRow);
      FAtEnd.resize(FAtEnd.size() + FPrevs, kUnknown);
    }
    return id;
  }

  // The anchors see the line position between Prev and a block, which only
  // the block's kind changes: one closure for each position the blocks make.
  uint32_t FillRow(uint32_t State, TSide Prev) {
    const auto offset = static_cast<uint32_t>(FSteps.size());
    FSteps.resize(offset + FBlocks.size());
    bool seen[4] = {};
    for (size_t b = 0; b < FBlocks.size(); ++b) {
      FContexts[b] = FCode.HasAnchors ? Context(Prev, SideOf(FBlocks[b].Kind)) : 0;
      seen[FContexts[b]] = true;
    }
    for (uint32_t ctx = 0; ctx < 4; ++ctx) {
      if (seen[ctx]) FillContext(State, ctx, offset);
    }
    return offset;
  }

  // The steps of the row at Offset for the blocks whose line position is Ctx.
  void FillContext(uint32_t State, uint32_t Ctx, uint32_t Offset) {
    const bool matched = Close(State, Ctx);
    for (size_t b = 0; b < FBlocks.size(); ++b) FAfter[b].clear();
    if (!matched) {
      for (const uint32_t at : FTests) {
        for (const uint32_t b : Passing(at)) {
          if (FContexts[b] == Ctx) FAfter[b].push_back(at + 1);
        }
      }
    }
    for (size_t b = 0; b < FBlocks.size(); ++b) {
      if (FContexts[b] != Ctx) continue;
      if (matched) {
        FSteps[Offset + b] = kAccepted;
        continue;
      }
      std::sort(FAfter[b].begin(), FAfter[b].end());
      FSteps[Offset + b] = Intern(FAfter[b]);
    }
  }

  // Follows the empty moves from the state and every start; true when one
  // reaches a match, else FTests holds the character tests reached, each
  // once.
  bool Close(uint32_t State, uint32_t Ctx) {
    ++FGeneration;
    FTests.clear();
    const auto set = FSets[State];
    FStack.assign(set.begin(), set.end());
    FStack.insert(FStack.end(), FCode.Starts.begin(), FCode.Starts.end());
    while (!FStack.empty()) {
      const uint32_t at = FStack.back();
      FStack.pop_back();
      if (FMark[at] == FGeneration) continue;
      FMark[at] = FGeneration;
      const auto& inst = FCode.Insts[at];
      switch (inst.Op) {
        case TOp::Consume:
          FTests.push_back(at);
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

  // The blocks the test at At passes, worked out the first time a closure
  // reaches it.
  std::span<const uint32_t> Passing(uint32_t At) {
    auto& [begin, end] = FPassing[At];
    if (begin == kNoRow) {
      begin = static_cast<uint32_t>(FPassPool.size());
      for (uint32_t b = 0; b < FBlocks.size(); ++b) {
        if (Passes(FCode.Insts[At].Test, FBlocks[b])) FPassPool.push_back(b);
      }
      end = static_cast<uint32_t>(FPassPool.size());
    }
    return {FPassPool.data() + begin, FPassPool.data() + end};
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
  const uint32_t FPrevs;
  TSequenceIds FSets;
  std::vector<uint32_t> FRowAt;  // by Row: where its steps start in FSteps, or kNoRow
  std::vector<uint8_t> FAtEnd;   // by Row: whether a match ends the text there
  std::vector<uint32_t> FSteps;  // rows of one step per block
  std::vector<uint32_t> FMark;   // by instruction: the last closure that reached it
  uint32_t FGeneration = 0;
  std::vector<uint32_t> FStack;  // the closure's instructions still to follow
  std::vector<uint32_t> FTests;  // the closure's character tests
  std::vector<std::pair<uint32_t, uint32_t>> FPassing;  // by instruction: its blocks in FPassPool
  std::vector<uint32_t> FPassPool;
  std::vector<uint32_t> FContexts;            // the row's line position before each block
  std::vector<std::vector<uint32_t>> FAfter;  // the row's next set for each block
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

// How the product walk came to a node: from which node, by which block.
struct TArrival {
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

namespace {

// The breadth-first walk of the product of the unions' automata. A node is
// each union's state (Must..., then MustNot), what stands before, and the
// length so far (up to the minimum), one flat sequence; its id in FNodes is
// its place in the walk's order.
class TProductWalk {
 public:
  explicit TProductWalk(const TTextQuery& Query)
      : FQuery(Query),
        FMust(Query.Must.size()),
        FWidth(FMust + (Query.MustNot != nullptr ? 1 : 0)),
        FMinLength(static_cast<uint32_t>(Query.MinLength)) {
    std::vector<const TPatternUnion*> unions = Query.Must;
    if (Query.MustNot != nullptr) unions.push_back(Query.MustNot);
    std::vector<pattern::TRange> tested;
    for (const TPatternUnion* u : unions) AddTested(*u, tested);
    FBlocks = PartitionAlphabet(tested, Query.LineBreaks);
    FExplorers.reserve(unions.size());
    for (const TPatternUnion* u : unions) FExplorers.emplace_back(*u, FBlocks);
  }

  TTextResult Run() {
    std::vector<uint32_t> node(FWidth + 2, TExplorer::kStart);
    node[FWidth] = kNone;
    node[FWidth + 1] = 0;
    FNodes.Intern(node);
    FArrivals.push_back({UINT32_MAX, 0});
    for (uint32_t at = 0; at < FNodes.Size(); ++at) {
      const auto key = FNodes[at];
      node.assign(key.begin(), key.end());
      if (Answers(node)) return {TFound::Text, TextTo(at)};
      if (!Expand(at, node)) return {TFound::Undecided, {}};
    }
    return {TFound::None, {}};
  }

 private:
  TSide Prev(const std::vector<uint32_t>& Node) const { return static_cast<TSide>(Node[FWidth]); }

  // Whether the text that leads to Node is one the query asks for.
  bool Answers(const std::vector<uint32_t>& Node) {
    if (Node[FWidth + 1] < FMinLength) return false;
    for (size_t i = 0; i < FMust; ++i) {
      if (!FExplorers[i].AcceptsAtEnd(Node[i], Prev(Node))) return false;
    }
    return FWidth == FMust || !FExplorers[FMust].AcceptsAtEnd(Node[FMust], Prev(Node));
  }

  // Adds the nodes one block after Node not seen before; false once there
  // are more than the bound.
  bool Expand(uint32_t At, const std::vector<uint32_t>& Node) {
    FRows.resize(FWidth);
    for (size_t i = 0; i < FWidth; ++i) {
      FRows[i] = Node[i] == kAccepted ? nullptr : FExplorers[i].Steps(Node[i], Prev(Node));
    }
    FNext.resize(FWidth + 2);
    FNext[FWidth + 1] = std::min(Node[FWidth + 1] + 1, FMinLength);
    for (uint32_t b = 0; b < FBlocks.size(); ++b) {
      for (size_t i = 0; i < FWidth; ++i) FNext[i] = FRows[i] == nullptr ? kAccepted : FRows[i][b];
      // Once the pattern that must not match has matched, no text on is one.
      if (FWidth > FMust && FNext[FMust] == kAccepted) continue;
      FNext[FWidth] = SideOf(FBlocks[b].Kind);
      if (!FNodes.Intern(FNext).second) continue;
      FArrivals.push_back({At, b});
      if (FNodes.Size() > FQuery.Bound) return false;
    }
    return true;
  }

  // The text of the blocks' samples that leads to a node.
  std::u16string TextTo(uint32_t At) const {
    std::u16string text;
    for (uint32_t n = At; FArrivals[n].Parent != UINT32_MAX; n = FArrivals[n].Parent) {
      text.push_back(FBlocks[FArrivals[n].Block].Sample);
    }
    std::reverse(text.begin(), text.end());
    return text;
  }

  const TTextQuery& FQuery;
  const size_t FMust, FWidth;
  const uint32_t FMinLength;
  std::vector<TBlock> FBlocks;
  std::vector<TExplorer> FExplorers;
  TSequenceIds FNodes;
  std::vector<TArrival> FArrivals;     // by node
  std::vector<const uint32_t*> FRows;  // the expanded node's steps, by union (null: accepted)
  std::vector<uint32_t> FNext;         // the node one block on
};

}  // namespace

TTextResult FindText(const TTextQuery& Query) { return TProductWalk(Query).Run(); }

}  // namespace kiv::analysis
