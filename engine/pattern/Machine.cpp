/*
 * Compiles a parse tree into a linear program of character tests, splits, jumps and anchors, and
 * runs its threads side by side over a text instead of backtracking. The constructor picks one of
 * two forms. With at most 63 character tests, the threads are bits of a 64-bit word and the moves
 * between tests are tabulated beforehand; otherwise the program itself is kept and walked with
 * lists. Search tells whether the pattern matches anywhere, and Follow how far the best single
 * start gets. Both forms settle anchors from the line context of the position reached.
 */
#include "pattern/Machine.h"

#include <algorithm>
#include <bit>

#include "platform/CodePage.h"

namespace kiv::pattern {
namespace {

using TOp = TMachine::TOp;
using TInst = TMachine::TInst;
using TTest = TMachine::TTest;
using TTestKind = TMachine::TTestKind;

// The two flags add up to a context from 0 to 3 that also indexes FStart and FNext, so they must
// stay the two lowest bits, in step with the 4 contexts the constructor sets.
constexpr uint32_t kAtLineStart = 1;
constexpr uint32_t kAtLineEnd = 2;
// One bit of the 64-bit set is reserved for accept: with 63 tests the states take bits 0 to 62 and
// accept takes bit 63.
constexpr uint32_t kMaxSmallStates = 63;
constexpr char16_t kCR = 13;
constexpr char16_t kLF = 10;

// The kind of line position before text[p]. CR LF is one line break, so the
// position between its two characters is neither a line start nor a line end.
uint32_t ContextAt(std::u16string_view t, size_t p) {
  const size_t n = t.size();
  uint32_t ctx = 0;
  // In "a", CR, LF, "b", position 1 is a line end, 2 is neither and 3 is a line start. After a CR
  // that ends the text, the last position is both. Testing p == n first keeps t[p] inside the
  // text.
  if (p == 0 || t[p - 1] == kLF || (t[p - 1] == kCR && (p == n || t[p] != kLF))) {
    ctx |= kAtLineStart;
  }
  if (p == n || t[p] == kCR || (t[p] == kLF && (p == 0 || t[p - 1] != kCR))) ctx |= kAtLineEnd;
  return ctx;
}

// Thompson construction: each tree node becomes a piece of code falling
// through to the instruction after it.
class TCompiler {
 public:
  explicit TCompiler(const TParseTree& tree) : FTree(tree) {}

  // Match goes last, so pc + 1 exists after every test and anchor, which the fall-through relies
  // on. The program is moved out, so a compiler serves for one call.
  std::vector<TInst> Run() {
    Emit(FTree.Root);
    Push(TOp::Match);
    return std::move(FInsts);
  }

 private:
  uint32_t Pc() const { return static_cast<uint32_t>(FInsts.size()); }

  uint32_t Push(TOp op, uint32_t x = 0, uint32_t y = 0) {
    FInsts.push_back(TInst{op, TTest{TTestKind::Any, false, 0, 0, 0}, x, y});
    return Pc() - 1;
  }

  void PushTest(TTest test) { FInsts[Push(TOp::Consume)].Test = test; }

  void Emit(uint32_t index) {
    const TNode& n = FTree[index];
    const uint32_t* kids = FTree.ChildrenOf(n);
    switch (n.Kind) {
      case TNodeKind::Empty:
        break;
      case TNodeKind::Literal:
        PushTest({TTestKind::Char, false, n.Ch, 0, 0});
        break;
      case TNodeKind::Any:
        PushTest({TTestKind::Any, false, 0, 0, 0});
        break;
      case TNodeKind::Class:
        PushTest({TTestKind::Class, n.Negated, 0, static_cast<uint16_t>(n.Count), n.First});
        break;
      case TNodeKind::Bol:
        Push(TOp::Bol);
        break;
      case TNodeKind::Eol:
        Push(TOp::Eol);
        break;
      case TNodeKind::Concat:
        for (uint32_t i = 0; i < n.Count; ++i) Emit(kids[i]);
        break;
      case TNodeKind::Alt:
        EmitAlt(n, kids);
        break;
      case TNodeKind::Star: {
        // Pc() is read before Push appends, so Pc() + 1 is the instruction after the split. x*
        // becomes 0: Split 1,3; 1: x; 2: Jmp 0. Y is filled in by index once the body's length is
        // known, because growth of the vector would invalidate a reference.
        const uint32_t split = Push(TOp::Split, Pc() + 1);
        Emit(kids[0]);
        Push(TOp::Jmp, split);
        FInsts[split].Y = Pc();
        break;
      }
      case TNodeKind::Plus: {
        const uint32_t begin = Pc();
        Emit(kids[0]);
        // The body stands before the split, so it runs at least once: x+ becomes 0: x; 1: Split
        // 0,2.
        Push(TOp::Split, begin, Pc() + 1);
        break;
      }
      case TNodeKind::Quest: {
        const uint32_t split = Push(TOp::Split, Pc() + 1);
        Emit(kids[0]);
        FInsts[split].Y = Pc();
        break;
      }
    }
  }

  // a|b|c becomes 0: Split 1,3; 1: a; 2: Jmp 7; 3: Split 4,6; 4: b; 5: Jmp 7; 6: c. The jumps wait
  // in a list until the end is known. The node needs at least one branch, since n.Count - 1 is
  // unsigned.
  void EmitAlt(const TNode& n, const uint32_t* kids) {
    std::vector<uint32_t> jumps;
    for (uint32_t i = 0; i + 1 < n.Count; ++i) {
      const uint32_t split = Push(TOp::Split, Pc() + 1);
      Emit(kids[i]);
      jumps.push_back(Push(TOp::Jmp));
      FInsts[split].Y = Pc();
    }
    Emit(kids[n.Count - 1]);
    for (uint32_t j : jumps) FInsts[j].X = Pc();
  }

  const TParseTree& FTree;
  std::vector<TInst> FInsts;
};

// Follows the empty moves from pc in the given line position, calling
// onTest for each character test reached and onMatch on reaching the end.
// mark/gen keep each instruction visited once per call series.
template <typename OnTest>
bool Closure(const std::vector<TInst>& insts, uint32_t pc, uint32_t ctx,
             std::vector<uint32_t>& mark, uint32_t gen, std::vector<uint32_t>& stack,
             OnTest onTest) {
  stack.clear();
  stack.push_back(pc);
  while (!stack.empty()) {
    const uint32_t at = stack.back();
    stack.pop_back();
    // Without this test, a loop whose body can be empty, such as (a*)*, would never finish. A
    // failed anchor is marked too, so calls sharing a gen must share the same ctx.
    if (mark[at] == gen) continue;
    mark[at] = gen;
    const TInst& inst = insts[at];
    switch (inst.Op) {
      case TOp::Consume:
        onTest(at);
        break;
      case TOp::Split:
        stack.push_back(inst.Y);
        stack.push_back(inst.X);
        break;
      case TOp::Jmp:
        stack.push_back(inst.X);
        break;
      case TOp::Bol:
        if (ctx & kAtLineStart) stack.push_back(at + 1);
        break;
      case TOp::Eol:
        if (ctx & kAtLineEnd) stack.push_back(at + 1);
        break;
      case TOp::Match:
        // Returns with the remaining branches unvisited, so after true the tests reported may be
        // incomplete.
        return true;
    }
  }
  return false;
}

}  // namespace

TMachine::TMachine(const TParseTree& tree)
    : FRanges(tree.Ranges), FCodes(platform::AnsiCodeTable()), FContexts(tree.HasAnchors ? 4 : 1) {
  std::vector<TInst> insts = TCompiler(tree).Run();
  const auto tests = std::count_if(insts.begin(), insts.end(),
                                   [](const TInst& i) { return i.Op == TOp::Consume; });
  // Only character tests count as states, since closures resolve the other instructions. The large
  // form has at least 64 tests, so an empty FInsts reliably means the small form.
  if (static_cast<uint32_t>(tests) <= kMaxSmallStates) {
    BuildSmall(insts);
  } else {
    FInsts = std::move(insts);
  }
}

void TMachine::BuildSmall(const std::vector<TInst>& insts) {
  std::vector<uint32_t> stateOf(insts.size(), 0);
  for (uint32_t pc = 0; pc < insts.size(); ++pc) {
    if (insts[pc].Op != TOp::Consume) continue;
    stateOf[pc] = FStateCount++;
    FTests.push_back(insts[pc].Test);
  }
  // Must follow the loop above: accept is the bit just past the last state, so FStateCount has to
  // be final.
  const uint64_t accept = uint64_t{1} << FStateCount;
  std::vector<uint32_t> mark(insts.size(), 0);
  std::vector<uint32_t> stack;
  uint32_t gen = 0;
  auto closure = [&](uint32_t pc, uint32_t ctx) {
    uint64_t set = 0;
    if (Closure(insts, pc, ctx, mark, ++gen, stack,
                [&](uint32_t at) { set |= uint64_t{1} << stateOf[at]; })) {
      set |= accept;
    }
    return set;
  };
  for (uint32_t ctx = 0; ctx < FContexts; ++ctx) FStart.push_back(closure(0, ctx));
  FNext.reserve(size_t{FStateCount} * FContexts);
  // Visiting tests in the order that numbered them puts state s in context ctx at FNext[s *
  // FContexts + ctx]; with 4 contexts, state 2 at a line end (2) is entry 10.
  for (uint32_t pc = 0; pc < insts.size(); ++pc) {
    if (insts[pc].Op != TOp::Consume) continue;
    for (uint32_t ctx = 0; ctx < FContexts; ++ctx) FNext.push_back(closure(pc + 1, ctx));
  }
}

bool TMachine::Matches(const TTest& t, char16_t c) const {
  switch (t.Kind) {
    case TTestKind::Char:
      return c == t.Ch;
    case TTestKind::Any:
      return true;
    case TTestKind::Class:
      break;
  }
  const TRange* begin = FRanges.data() + t.First;
  const TRange* end = begin + t.Count;
  const uint32_t key = ClassKey(c, FCodes);
  // Relies on ranges sorted and disjoint: the first one ending at or after the key is the only
  // candidate. With 10-20 and 30-40, key 25 finds 30-40, whose Lo is too high, so the class
  // matches only if negated. An empty class finds no range.
  const TRange* r =
      std::lower_bound(begin, end, key, [](const TRange& x, uint32_t v) { return x.Hi < v; });
  return (r != end && r->Lo <= key) != t.Negated;
}

bool TMachine::Search(std::u16string_view text) const {
  return FInsts.empty() ? SearchSmall(text) : SearchLarge(text);
}

bool TMachine::SearchSmall(std::u16string_view text) const {
  const uint64_t accept = uint64_t{1} << FStateCount;
  const bool anchored = FContexts > 1;
  uint64_t current = FStart[anchored ? ContextAt(text, 0) : 0];
  for (size_t p = 0; p < text.size(); ++p) {
    // Leaving here also keeps the accept bit out of the loop below, where it would index past the
    // end of FTests.
    if (current & accept) return true;
    const uint32_t ctx = anchored ? ContextAt(text, p + 1) : 0;
    const char16_t c = text[p];
    // Adding the start set at each position lets a match begin anywhere in the text.
    uint64_t next = FStart[ctx];
    for (uint64_t live = current; live != 0; live &= live - 1) {
      const uint32_t s = static_cast<uint32_t>(std::countr_zero(live));
      if (Matches(FTests[s], c)) next |= FNext[s * FContexts + ctx];
    }
    current = next;
  }
  return (current & accept) != 0;
}

// The same walk as SearchSmall with sparse lists of instructions; the marks
// carry the text position so that each instruction enters a list once.
bool TMachine::SearchLarge(std::u16string_view text) const {
  std::vector<uint32_t> current, next, stack;
  std::vector<uint32_t> mark(FInsts.size(), UINT32_MAX);
  auto into = [](std::vector<uint32_t>& list) {
    return [&list](uint32_t at) { list.push_back(at); };
  };
  for (size_t p = 0;; ++p) {
    const uint32_t gen = static_cast<uint32_t>(p);
    // current already holds the threads that arrived under this same gen, so the start adds only
    // instructions not yet listed. For an empty text this closure alone decides.
    if (Closure(FInsts, 0, ContextAt(text, p), mark, gen, stack, into(current))) return true;
    if (p == text.size()) return false;
    const uint32_t ctx = ContextAt(text, p + 1);
    next.clear();
    for (uint32_t at : current) {
      if (!Matches(FInsts[at].Test, text[p])) continue;
      if (Closure(FInsts, at + 1, ctx, mark, gen + 1, stack, into(next))) return true;
    }
    std::swap(current, next);
  }
}

std::vector<TInst> ThompsonProgram(const TParseTree& tree) { return TCompiler(tree).Run(); }

TFollowed TMachine::Follow(std::u16string_view text) const {
  TFollowed best;
  for (size_t p = 0; p < text.size(); ++p) {
    const TFollowed f = FInsts.empty() ? FollowSmall(text, p) : FollowLarge(text, p);
    // The earliest start wins a tie in length, except that at length 0 a start stopped by an
    // anchor replaces one that was not.
    if (f.Length > best.Length || (best.Length == 0 && f.Anchor && !best.Anchor)) best = f;
  }
  return best;
}

// SearchSmall's steps from one start only: no thread joins on the way.
// Where every thread dies, the same step with every anchor holding tells
// whether an anchor stopped it.
TFollowed TMachine::FollowSmall(std::u16string_view text, size_t from) const {
  const uint64_t accept = uint64_t{1} << FStateCount;
  const bool anchored = FContexts > 1;
  constexpr uint32_t kAnyLine = kAtLineStart | kAtLineEnd;
  const auto step = [&](uint64_t current, char16_t c, uint32_t ctx) {
    uint64_t next = 0;
    for (uint64_t live = current; live != 0; live &= live - 1) {
      const uint32_t s = static_cast<uint32_t>(std::countr_zero(live));
      if (Matches(FTests[s], c)) next |= FNext[s * FContexts + ctx];
    }
    return next;
  };
  TFollowed f{from, 0, false};
  uint64_t current = FStart[anchored ? ContextAt(text, from) : 0] & ~accept;
  if (current == 0) {
    // Entry 3 of FStart exists only with 4 contexts, so anchored must be tested first.
    f.Anchor = anchored && (FStart[kAnyLine] & ~accept) != 0;
    return f;
  }
  for (size_t p = from; p < text.size() && current != 0; ++p) {
    const uint64_t next = step(current, text[p], anchored ? ContextAt(text, p + 1) : 0);
    if (next == 0) {
      // For a$b on "ab", the step over "a" yields nothing at position 1 but reaches b once anchors
      // hold, so Anchor is set and the "a" counts towards Length.
      f.Anchor = anchored && step(current, text[p], kAnyLine) != 0;
      if (f.Anchor) ++f.Length;
      break;
    }
    ++f.Length;
    // Accept is no test and must not be stepped. If it was the only bit, current becomes 0 and the
    // loop ends with the character counted.
    current = next & ~accept;
  }
  return f;
}

// SearchLarge's steps from one start only, with the same test of anchors.
TFollowed TMachine::FollowLarge(std::u16string_view text, size_t from) const {
  std::vector<uint32_t> current, next, stack;
  std::vector<uint32_t> mark(FInsts.size(), UINT32_MAX);
  uint32_t gen = 0;
  // The threads after text[p] from current in line position ctx; true when
  // one reached the end of the pattern.
  const auto step = [&](size_t p, uint32_t ctx, std::vector<uint32_t>& into) {
    into.clear();
    bool ended = false;
    // A fresh gen for each step lets the second call, with other anchors holding, revisit
    // instructions the first call marked.
    ++gen;
    for (uint32_t at : current) {
      if (!Matches(FInsts[at].Test, text[p])) continue;
      ended |= Closure(FInsts, at + 1, ctx, mark, gen, stack,
                       [&into](uint32_t to) { into.push_back(to); });
    }
    // Reaching the end counts as progress even when no test follows, as the accept bit does in
    // FollowSmall.
    return ended || !into.empty();
  };
  const auto starts = [&](uint32_t ctx) {
    current.clear();
    Closure(FInsts, 0, ctx, mark, ++gen, stack, [&](uint32_t to) { current.push_back(to); });
    return !current.empty();
  };
  TFollowed f{from, 0, false};
  if (!starts(ContextAt(text, from))) {
    f.Anchor = starts(kAtLineStart | kAtLineEnd);
    return f;
  }
  for (size_t p = from; p < text.size() && !current.empty(); ++p) {
    if (!step(p, ContextAt(text, p + 1), next)) {
      f.Anchor = step(p, kAtLineStart | kAtLineEnd, next);
      if (f.Anchor) ++f.Length;
      break;
    }
    ++f.Length;
    std::swap(current, next);
  }
  return f;
}

size_t TMachine::MemoryBytes() const {
  // Counts reserved capacity rather than elements in use, and leaves out the object itself and the
  // code table.
  return FRanges.capacity() * sizeof(TRange) + FTests.capacity() * sizeof(TTest) +
         (FStart.capacity() + FNext.capacity()) * sizeof(uint64_t) +
         FInsts.capacity() * sizeof(TInst);
}

}  // namespace kiv::pattern
