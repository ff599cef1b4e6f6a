// The matcher: a Thompson automaton built from a parse tree and simulated
// over the text one character at a time, all threads in step. It never
// backtracks, so a search takes time proportional to the length of the text
// times the size of the pattern, whatever either holds.
//
// Patterns of up to 63 character tests (nearly all) keep each state set in
// one machine word, with the empty moves between tests worked out at build
// time for each kind of line position; longer patterns keep the instruction
// list and follow the empty moves while searching. The machine owns its
// tables, is immutable once built and never allocates while searching a
// short pattern.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pattern/Pattern.h"
#include "pattern/PatternParser.h"

namespace kiv::pattern {

class TMachine {
 public:
  explicit TMachine(const TParseTree& tree);

  // True when the pattern matches somewhere in the text.
  bool Search(std::u16string_view text) const;

  // How far the automaton follows the text from one starting position
  // (pattern::Follow in Pattern.h). Takes time proportional to the square
  // of the text's length, so the engine never calls it.
  TFollowed Follow(std::u16string_view text) const;

  // Heap bytes held by the tables, for measurements.
  size_t MemoryBytes() const;

  enum class TOp : uint8_t { Consume, Split, Jmp, Bol, Eol, Match };
  enum class TTestKind : uint8_t { Char, Any, Class };

  // One character test. A class's ranges are Ranges[First .. First+Count).
  struct TTest {
    TTestKind Kind;
    bool Negated;
    char16_t Ch;
    uint16_t Count;
    uint32_t First;
  };

  struct TInst {
    TOp Op;
    TTest Test;
    uint32_t X, Y;  // targets of Split (both) and Jmp (X)
  };

 private:
  bool Matches(const TTest& t, char16_t c) const;
  bool SearchSmall(std::u16string_view text) const;
  bool SearchLarge(std::u16string_view text) const;
  TFollowed FollowSmall(std::u16string_view text, size_t from) const;
  TFollowed FollowLarge(std::u16string_view text, size_t from) const;
  void BuildSmall(const std::vector<TInst>& insts);

  std::vector<TRange> FRanges;
  const uint16_t* FCodes;  // code page 932 codes by UTF-16 unit, for classes
  uint8_t FContexts = 1;   // 4 when the pattern has anchors, else 1
  // Small form: one test per state; FStart[ctx] and FNext[state * FContexts
  // + ctx] are the state sets (bit FStateCount = accept) entered from the
  // start and after each test.
  uint32_t FStateCount = 0;
  std::vector<TTest> FTests;
  std::vector<uint64_t> FStart;
  std::vector<uint64_t> FNext;
  // Large form.
  std::vector<TInst> FInsts;
};

// The Thompson program the machine is built from: instructions in order,
// pc 0 the start, falling through to the next instruction, one kMatch at the
// end. A class test's ranges index tree.Ranges. For analyses that explore
// the automaton (which texts it can match) rather than run it over a text.
std::vector<TMachine::TInst> ThompsonProgram(const TParseTree& tree);

}  // namespace kiv::pattern
