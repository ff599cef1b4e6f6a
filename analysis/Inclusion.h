// Which texts patterns can match, decided on their automata: the shortest
// normalised text that some patterns match and others do not, or the proof
// that there is none (language inclusion), or "undecided" when the
// automaton the question needs grows past a stated size.
//
// A pattern's language here is the one the data sets use: the texts in
// which it finds a match anywhere (a search), over the characters of
// normalised utterances (Alphabet.h), with "^" and "$" at line starts and
// ends as the matcher has them. The automaton is the engine's own Thompson
// program (pattern::ThompsonProgram) of the engine's own parse tree; the
// question is answered by a breadth-first walk of the product of the
// determinised automata, one character per alphabet block, so the text found
// is one of the shortest and uses the most readable characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pattern/Machine.h"
#include "pattern/PatternParser.h"

namespace kiv::analysis {

// The bound: a question whose product automaton would pass this many
// states is answered "undecided", never guessed.
inline constexpr size_t kStateBound = 20'000;

// The texts in which at least one of some patterns finds a match, as one
// automaton: the patterns' programs side by side.
class TPatternUnion {
 public:
  explicit TPatternUnion(const std::vector<const pattern::TParseTree*>& Trees);

  struct TCode {
    std::vector<pattern::TMachine::TInst> Insts;
    std::vector<pattern::TRange> Ranges;  // of the class tests, all patterns
    std::vector<uint32_t> Starts;         // pc 0 of each pattern
    bool HasAnchors = false;
  };
  const TCode& Code() const { return FCode; }
  bool Empty() const { return FCode.Starts.empty(); }

 private:
  TCode FCode;
};

struct TTextQuery {
  std::vector<const TPatternUnion*> Must;  // each must match the text
  const TPatternUnion* MustNot = nullptr;  // must not match it (null: no such)
  size_t MinLength = 1;                    // an utterance is never empty
  bool LineBreaks = true;                  // whether the text may hold CR, LF
  size_t Bound = kStateBound;
};

enum class TFound : uint8_t { Text, None, Undecided };

struct TTextResult {
  TFound Found = TFound::None;
  std::u16string Text;  // with Found == Text: a shortest such text
};

TTextResult FindText(const TTextQuery& Query);

}  // namespace kiv::analysis
