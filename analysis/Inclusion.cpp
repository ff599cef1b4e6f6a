// Texts that patterns can match, on their automata; see Inclusion.h.
//
// The analysis of a big character asks thousands of questions, most of a
// few dozen nodes: each thread keeps one walk whose tables keep their
// memory from one question to the next (up to a size), so a question no
// bigger than the ones before allocates nothing.
#include "Inclusion.h"

#include <algorithm>
#include <array>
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
constexpr uint32_t kContexts = 4;           // the line positions: both bits
constexpr uint32_t kAccepted = UINT32_MAX;  // the union has matched: for good
constexpr uint32_t kNoIndex = UINT32_MAX;

// A table past this many bytes gives its memory back after a question.
constexpr size_t kKeptBytes = size_t{1} << 20;

template <typename T>
void Shrink(std::vector<T>& Table) {
  if (Table.capacity() * sizeof(T) > kKeptBytes) Table = {};
}
void Shrink(TSequenceIds& Table) {
  if (Table.Footprint() > kKeptBytes) Table = {};
}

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

// How a union's steps depend on what stands before: by that side when its
// patterns have anchors, not at all without (kUnanchored).
constexpr uint32_t kUnanchored = 4;
constexpr uint32_t kRowKinds = 5;

// The blocks of one question, with what the walk and the explorers look up
// for every block again and again.
class TAlphabet {
 public:
  void Reset(const std::vector<pattern::TRange>& Tested, bool LineBreaks) {
    FBlocks = PartitionAlphabet(Tested, LineBreaks);
    FSides.clear();
    for (const TBlock& b : FBlocks) FSides.push_back(SideOf(b.Kind));
    FContextOf.resize(kRowKinds * FBlocks.size());
    FOrder.resize(kRowKinds * FBlocks.size());
    for (uint32_t kind = 0; kind < kRowKinds; ++kind) Group(kind);
    FSingles.clear();
    for (uint32_t b = 0; b < FBlocks.size(); ++b) {
      if (FBlocks[b].Lo == FBlocks[b].Hi) FSingles.push_back({FBlocks[b].Sample, b});
    }
    std::sort(FSingles.begin(), FSingles.end());
  }

  const std::vector<TBlock>& Blocks() const { return FBlocks; }
  uint32_t Size() const { return static_cast<uint32_t>(FBlocks.size()); }
  TSide SideAfter(uint32_t Block) const { return FSides[Block]; }

  // The block of the one character C (kNoIndex: none such).
  uint32_t BlockOf(char16_t C) const {
    const auto at = std::lower_bound(FSingles.begin(), FSingles.end(), std::pair{C, uint32_t{0}});
    return at != FSingles.end() && at->first == C ? at->second : kNoIndex;
  }

  // The line position between what a row kind stands for and a block.
  uint32_t ContextOf(uint32_t Kind, uint32_t Block) const {
    return FContextOf[Kind * FBlocks.size() + Block];
  }

  // The blocks that make the line position Ctx after a row kind.
  std::span<const uint32_t> Blocks(uint32_t Kind, uint32_t Ctx) const {
    const uint32_t* order = FOrder.data() + Kind * FBlocks.size();
    return {order + FBegin[Kind][Ctx], order + FBegin[Kind][Ctx + 1]};
  }

 private:
  // The blocks of one row kind, sorted by line position (a counting sort).
  void Group(uint32_t Kind) {
    const size_t base = Kind * FBlocks.size();
    std::array<uint32_t, kContexts + 1> begin = {};
    for (uint32_t b = 0; b < FBlocks.size(); ++b) {
      const uint32_t ctx = Kind == kUnanchored ? 0 : Context(static_cast<TSide>(Kind), FSides[b]);
      FContextOf[base + b] = static_cast<uint8_t>(ctx);
      ++begin[ctx + 1];
    }
    for (uint32_t ctx = 0; ctx < kContexts; ++ctx) begin[ctx + 1] += begin[ctx];
    FBegin[Kind] = begin;
    for (uint32_t b = 0; b < FBlocks.size(); ++b) FOrder[base + begin[FContextOf[base + b]]++] = b;
  }

  std::vector<TBlock> FBlocks;
  std::vector<TSide> FSides;        // by block: what it is for the anchors after it
  std::vector<uint8_t> FContextOf;  // by row kind, then block
  std::vector<uint32_t> FOrder;     // by row kind: the blocks by line position
  std::array<std::array<uint32_t, kContexts + 1>, kRowKinds> FBegin;  // in FOrder
  std::vector<std::pair<char16_t, uint32_t>> FSingles;  // blocks of one key, by character
};

// One union determinised on demand: a state is the set of instructions
// waiting to be followed (after the last character), all its patterns
// starting again at every position, since each searches the whole text.
// The walk asks for every block after a state at once, so a state's steps
// are made together, from one closure, into a row of a dense table.
class TExplorer {
 public:
  static constexpr uint32_t kStart = 0;  // the empty set

  void Reset(const TPatternUnion& Union, const TAlphabet& Alphabet) {
    FCode = &Union.Code();
    FAlphabet = &Alphabet;
    const size_t insts = FCode->Insts.size();
    FSets.Clear();
    FStates.clear();
    FSteps.clear();
    for (TStartClosure& starts : FStarts) starts.Known = false;
    FMark.assign(insts, 0);
    FGeneration = 0;
    FInStarts.assign(insts, 0);
    FPassing.assign(insts, {kNoIndex, kNoIndex});
    FPassPool.clear();
    Intern({});
  }

  // Gives back the memory of the tables a big question grew.
  void Trim() {
    Shrink(FSets);
    Shrink(FStates);
    Shrink(FSteps);
    for (TStartClosure& starts : FStarts) Shrink(starts.Tests);
    Shrink(FMark);
    Shrink(FInStarts);
    Shrink(FStack);
    Shrink(FReached);
    Shrink(FTests);
    Shrink(FPassing);
    Shrink(FPassPool);
    Shrink(FAfter);
    Shrink(FSet);
  }

  // The state after each block (kAccepted once a match was found), by
  // block; valid until this explorer makes its next row.
  const uint32_t* Steps(uint32_t State, TSide Prev) {
    const uint32_t kind = RowKind(Prev);
    if (FStates[State].Row[kind] == kNoIndex) {
      const uint32_t row = FillRow(State, kind);
      FStates[State].Row[kind] = row;
    }
    return FSteps.data() + FStates[State].Row[kind];
  }

  // Whether a match ends the text here.
  bool AcceptsAtEnd(uint32_t State, TSide Prev) {
    if (State == kAccepted) return true;
    uint8_t& known = FStates[State].AtEnd[RowKind(Prev)];
    if (known == kUnknown) known = Close(State, Context(Prev, kNone)) ? kYes : kNo;
    return known == kYes;
  }

 private:
  static constexpr uint8_t kUnknown = 0, kNo = 1, kYes = 2;

  // What is known of a state, by row kind: where its row of steps starts
  // in FSteps (or kNoIndex), whether a match ends the text there.
  struct TStateInfo {
    std::array<uint32_t, kRowKinds> Row = {kNoIndex, kNoIndex, kNoIndex, kNoIndex, kNoIndex};
    std::array<uint8_t, kRowKinds> AtEnd = {};
  };

  // The closure of every start alone, for one line position: part of every
  // state's, so followed once.
  struct TStartClosure {
    bool Known = false;
    bool Matched = false;
    std::vector<uint32_t> Tests;
  };

  uint32_t RowKind(TSide Prev) const { return FCode->HasAnchors ? uint32_t{Prev} : kUnanchored; }

  uint32_t Intern(std::span<const uint32_t> Set) {
    const auto [id, added] = FSets.Intern(Set);
    if (added) FStates.emplace_back();
    return id;
  }

  // The anchors see the line position between the side before and a block,
  // which only the block's kind changes: one closure for each position the
  // blocks make.
  uint32_t FillRow(uint32_t State, uint32_t Kind) {
    const auto row = static_cast<uint32_t>(FSteps.size());
    FSteps.resize(row + FAlphabet->Size());
    for (uint32_t ctx = 0; ctx < kContexts; ++ctx) {
      if (!FAlphabet->Blocks(Kind, ctx).empty()) FillGroup(State, Kind, ctx, row);
    }
    return row;
  }

  // The steps of a row for the blocks that make one line position.
  void FillGroup(uint32_t State, uint32_t Kind, uint32_t Ctx, uint32_t Row) {
    const auto blocks = FAlphabet->Blocks(Kind, Ctx);
    if (Close(State, Ctx)) {
      for (const uint32_t b : blocks) FSteps[Row + b] = kAccepted;
      return;
    }
    // No test passes most blocks: they lead to the empty set, the start.
    for (const uint32_t b : blocks) FSteps[Row + b] = kStart;
    // Block and next instruction in one number: sorted, each block's set is
    // a sorted run.
    FAfter.clear();
    for (const uint32_t at : FTests) {
      for (const uint32_t b : Passing(at)) {
        if (FAlphabet->ContextOf(Kind, b) == Ctx) FAfter.push_back(uint64_t{b} << 32 | (at + 1));
      }
    }
    std::sort(FAfter.begin(), FAfter.end());
    for (auto run = FAfter.begin(); run != FAfter.end();) {
      const auto block = static_cast<uint32_t>(*run >> 32);
      FSet.clear();
      for (; run != FAfter.end() && (*run >> 32) == block; ++run) {
        FSet.push_back(static_cast<uint32_t>(*run));
      }
      FSteps[Row + block] = Intern(FSet);
    }
  }

  // Follows the empty moves from the state and every start; true when one
  // reaches a match, else FTests holds the character tests reached, each
  // once.
  bool Close(uint32_t State, uint32_t Ctx) {
    const TStartClosure& starts = Starts(Ctx);
    if (starts.Matched) return true;
    FTests.clear();
    // What the starts reach is in already.
    const auto inStarts = [&](uint32_t At) { return (FInStarts[At] >> Ctx & 1) != 0; };
    if (Follow(FSets[State], Ctx, inStarts)) return true;
    FTests.insert(FTests.end(), starts.Tests.begin(), starts.Tests.end());
    return false;
  }

  const TStartClosure& Starts(uint32_t Ctx) {
    TStartClosure& starts = FStarts[Ctx];
    if (starts.Known) return starts;
    starts.Known = true;
    FTests.clear();
    starts.Matched = Follow(FCode->Starts, Ctx, [](uint32_t) { return false; });
    starts.Tests = FTests;
    for (const uint32_t at : FReached) FInStarts[at] |= static_cast<uint8_t>(1u << Ctx);
    return starts;
  }

  // Follows the empty moves from From under line position Ctx, past the
  // instructions Done tells are followed already; true when one reaches a
  // match. Appends the character tests reached to FTests; FReached holds
  // every instruction reached.
  template <typename TDone>
  bool Follow(std::span<const uint32_t> From, uint32_t Ctx, TDone Done) {
    ++FGeneration;
    FReached.clear();
    FStack.clear();
    for (const uint32_t from : From) {
      FStack.push_back(from);
      if (FollowStack(Ctx, Done)) return true;
    }
    return false;
  }

  // Follow's walk from the instructions on FStack.
  template <typename TDone>
  bool FollowStack(uint32_t Ctx, TDone Done) {
    while (!FStack.empty()) {
      const uint32_t at = FStack.back();
      FStack.pop_back();
      if (FMark[at] == FGeneration || Done(at)) continue;
      FMark[at] = FGeneration;
      FReached.push_back(at);
      const auto& inst = FCode->Insts[at];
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
    if (begin == kNoIndex) {
      begin = static_cast<uint32_t>(FPassPool.size());
      const TMachine::TTest& test = FCode->Insts[At].Test;
      if (test.Kind == TTestKind::Char) {
        // Only the block of that one character passes.
        if (const uint32_t b = FAlphabet->BlockOf(test.Ch); b != kNoIndex) FPassPool.push_back(b);
      } else {
        for (uint32_t b = 0; b < FAlphabet->Size(); ++b) {
          if (Passes(test, FAlphabet->Blocks()[b])) FPassPool.push_back(b);
        }
      }
      end = static_cast<uint32_t>(FPassPool.size());
    }
    return {FPassPool.data() + begin, FPassPool.data() + end};
  }

  // Every character of a block passes a class alike: the blocks are cut at
  // every key the tests name.
  bool Passes(const TMachine::TTest& t, const TBlock& b) const {
    if (t.Kind == TTestKind::Any) return true;
    const auto* begin = FCode->Ranges.data() + t.First;
    const auto* end = begin + t.Count;
    const auto* r = std::lower_bound(begin, end, b.Lo,
                                     [](const pattern::TRange& x, uint32_t v) { return x.Hi < v; });
    return (r != end && r->Lo <= b.Lo) != t.Negated;
  }

  const TPatternUnion::TCode* FCode = nullptr;
  const TAlphabet* FAlphabet = nullptr;
  TSequenceIds FSets;
  std::vector<TStateInfo> FStates;  // by state
  std::vector<uint32_t> FSteps;     // rows of one step per block
  std::array<TStartClosure, kContexts> FStarts;
  std::vector<uint32_t> FMark;  // by instruction: the last walk that reached it
  uint32_t FGeneration = 0;
  std::vector<uint8_t> FInStarts;  // by instruction: the contexts whose starts reach it
  std::vector<uint32_t> FStack;    // instructions still to follow
  std::vector<uint32_t> FReached;  // instructions the last walk reached
  std::vector<uint32_t> FTests;    // the closure's character tests
  std::vector<std::pair<uint32_t, uint32_t>> FPassing;  // by instruction: its blocks in FPassPool
  std::vector<uint32_t> FPassPool;
  std::vector<uint64_t> FAfter;  // the row's next sets, block by block
  std::vector<uint32_t> FSet;    // one of them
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

// The breadth-first walk of the product of the unions' automata. A node is
// each union's state (Must..., then MustNot), what stands before, and the
// length so far (up to the minimum), one flat sequence; its id in FNodes is
// its place in the walk's order.
class TProductWalk {
 public:
  TTextResult Run(const TTextQuery& Query) {
    Reset(Query);
    TTextResult result = Walk();
    Trim();
    return result;
  }

 private:
  void Reset(const TTextQuery& Query) {
    FBound = Query.Bound;
    FMust = Query.Must.size();
    FWidth = FMust + (Query.MustNot != nullptr ? 1 : 0);
    FMinLength = static_cast<uint32_t>(Query.MinLength);
    FUnions = Query.Must;
    if (Query.MustNot != nullptr) FUnions.push_back(Query.MustNot);
    FTested.clear();
    for (const TPatternUnion* u : FUnions) AddTested(*u, FTested);
    FAlphabet.Reset(FTested, Query.LineBreaks);
    FExplorers.resize(FWidth);
    for (size_t i = 0; i < FWidth; ++i) FExplorers[i].Reset(*FUnions[i], FAlphabet);
    FAccepted.assign(FAlphabet.Size(), kAccepted);
    FNodes.Clear();
    FArrivals.clear();
  }

  void Trim() {
    Shrink(FNodes);
    Shrink(FArrivals);
    for (TExplorer& explorer : FExplorers) explorer.Trim();
  }

  TTextResult Walk() {
    FNode.assign(FWidth + 2, TExplorer::kStart);
    FNode[FWidth] = kNone;
    FNode[FWidth + 1] = 0;
    FNodes.Intern(FNode);
    FArrivals.push_back({UINT32_MAX, 0});
    for (uint32_t at = 0; at < FNodes.Size(); ++at) {
      const auto key = FNodes[at];
      FNode.assign(key.begin(), key.end());
      if (Answers()) return {TFound::Text, TextTo(at)};
      if (!Expand(at)) return {TFound::Undecided, {}};
    }
    return {TFound::None, {}};
  }

  TSide Prev() const { return static_cast<TSide>(FNode[FWidth]); }

  // Whether the text that leads to the node is one the query asks for.
  bool Answers() {
    if (FNode[FWidth + 1] < FMinLength) return false;
    for (size_t i = 0; i < FMust; ++i) {
      if (!FExplorers[i].AcceptsAtEnd(FNode[i], Prev())) return false;
    }
    return FWidth == FMust || !FExplorers[FMust].AcceptsAtEnd(FNode[FMust], Prev());
  }

  // Adds the nodes one block after the node not seen before; false once
  // there are more than the bound.
  bool Expand(uint32_t At) {
    FRows.resize(FWidth);
    for (size_t i = 0; i < FWidth; ++i) {
      FRows[i] = FNode[i] == kAccepted ? FAccepted.data() : FExplorers[i].Steps(FNode[i], Prev());
    }
    FNext.resize(FWidth + 2);
    FNext[FWidth + 1] = std::min(FNode[FWidth + 1] + 1, FMinLength);
    uint32_t last = kNoIndex;  // the last block looked up
    for (uint32_t b = 0; b < FAlphabet.Size(); ++b) {
      // Once the pattern that must not match has matched, no text on is one.
      if (FWidth > FMust && FRows[FMust][b] == kAccepted) continue;
      // Blocks side by side often lead to the same node: looked up once.
      if (last != kNoIndex && SameNext(last, b)) continue;
      last = b;
      for (size_t i = 0; i < FWidth; ++i) FNext[i] = FRows[i][b];
      FNext[FWidth] = FAlphabet.SideAfter(b);
      if (!FNodes.Intern(FNext).second) continue;
      FArrivals.push_back({At, b});
      if (FNodes.Size() > FBound) return false;
    }
    return true;
  }

  // Whether two blocks lead from the node to the same node.
  bool SameNext(uint32_t A, uint32_t B) const {
    for (size_t i = 0; i < FWidth; ++i) {
      if (FRows[i][A] != FRows[i][B]) return false;
    }
    return FAlphabet.SideAfter(A) == FAlphabet.SideAfter(B);
  }

  // The text of the blocks' samples that leads to a node.
  std::u16string TextTo(uint32_t At) const {
    std::u16string text;
    for (uint32_t n = At; FArrivals[n].Parent != UINT32_MAX; n = FArrivals[n].Parent) {
      text.push_back(FAlphabet.Blocks()[FArrivals[n].Block].Sample);
    }
    std::reverse(text.begin(), text.end());
    return text;
  }

  size_t FBound = 0, FMust = 0, FWidth = 0;
  uint32_t FMinLength = 0;
  std::vector<const TPatternUnion*> FUnions;  // Must..., then MustNot
  std::vector<pattern::TRange> FTested;
  TAlphabet FAlphabet;
  std::vector<TExplorer> FExplorers;  // by union
  TSequenceIds FNodes;
  std::vector<TArrival> FArrivals;     // by node
  std::vector<uint32_t> FNode;         // the node being expanded
  std::vector<const uint32_t*> FRows;  // its steps, by union
  std::vector<uint32_t> FAccepted;     // the steps of a union that has matched
  std::vector<uint32_t> FNext;         // the node one block on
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
  thread_local TProductWalk walk;
  return walk.Run(Query);
}

}  // namespace kiv::analysis
