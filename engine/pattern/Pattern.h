// Patterns of the knowledge data and of the LIKE tag: our own parser of the
// pattern dialect and a matcher that never backtracks.
//
// The dialect, its choices and the exact list of faulty patterns are in
// PatternParser.h: literal characters (braces included), "." (any character,
// line breaks too), classes "[...]" and "[^...]" with ranges (over code page
// 932 codes, as the knowledge data were written), "|", "(...)",
// "*", "+", "?", "^" and "$" (start and end of a line, around LF, CR or
// CR LF), "\" escapes and character codes. The empty pattern, an empty
// alternative and "()" match the empty text, so every text. One UTF-16 unit
// of the text is one character (every code page 932 character is one unit).
//
// Only "is there a match anywhere in the text" is asked. Matching takes time
// linear in the length of the text for any pattern (Machine.h); literals
// that every match must contain (Literals.h) answer most searches first.
// Compiled programs are immutable and may be searched from several threads.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Errors.h"

namespace kiv::pattern {

// A pattern that cannot be parsed. Entries with such patterns never match.
class EbmREToken : public ETessalError {
 public:
  using ETessalError::ETessalError;
};

// A compiled pattern. Immutable once built; may be shared.
class TProgram;

// Parses and compiles a pattern. Throws EbmREToken for a malformed pattern.
std::shared_ptr<const TProgram> Compile(std::u16string_view pattern);

// Heap and object bytes held by a compiled program, for measurements.
size_t ProgramBytes(const TProgram& program);

// True when the pattern matches somewhere in the text.
bool Search(const TProgram& program, std::u16string_view text);

// A set of literal texts such that every match of the program contains at
// least one of them (as a substring of the searched text). Empty when no such
// set can be given (for example ".*" or "[0-9]"); then every text must be
// searched. Used to index many patterns.
std::vector<std::u16string> RequiredLiterals(const TProgram& program);

// The same set straight from a pattern text: parses it (throwing EbmREToken
// for a malformed pattern) but builds no matcher, so indexing many patterns
// stays cheap.
std::vector<std::u16string> AnalyzePattern(std::u16string_view pattern);

// How far a pattern gets in a text, for tools that explain a search that
// failed: the longest stretch of Text, from Start, that the pattern's own
// automaton follows from one starting position before every thread dies
// (Length 0: not one character). Anchor: a "^" or "$" that did not hold
// ended the stretch (the character it stopped at is counted) or kept it
// from beginning. Throws EbmREToken for a malformed pattern. Takes time
// proportional to the square of the text's length; the engine never calls
// it.
struct TFollowed {
  size_t Start = 0;
  size_t Length = 0;
  bool Anchor = false;
};
TFollowed Follow(std::u16string_view pattern, std::u16string_view text);

// The pattern object of a data entry or of the LIKE tag: remembers its
// pattern text and compiles it when first searched. A faulty pattern is
// remembered as such (with its message) and not parsed again. The object is
// the pattern text and one shared pointer, since data sets hold many; copies
// share the compiled program.
class TbmRExp {
 public:
  TbmRExp() = default;
  explicit TbmRExp(std::u16string Pattern) : FPattern(std::move(Pattern)) {}

  void SetPattern(std::u16string Pattern);
  const std::u16string& GetPattern() const { return FPattern; }

  // True when the pattern matches somewhere in Text. Throws EbmREToken when
  // the pattern cannot be parsed (every time it is asked).
  bool Search(std::u16string_view Text);

 private:
  std::u16string FPattern;
  std::shared_ptr<const TProgram> FProgram;  // null until first searched
};

}  // namespace kiv::pattern
