// The parser of the pattern dialect: turns a pattern text into a small parse
// tree. Owns nothing but the tree it returns; never matches text.
//
// The dialect, one UTF-16 unit being one character:
//   c          a literal character; every character not named below is
//              literal, braces included ("{REPEATED}" is plain text)
//   .          any one character, CR and LF included
//   [...]      a class; "a-z" is a range; "]" is literal when first, "-" is
//              literal when first, last or right after a range; "\" escapes
//              inside a class as outside it ("[\]\-]")
//   [^...]     a negated class; it matches CR and LF unless they are listed
//   x|y        alternation; an empty alternative matches the empty text
//   (x)        grouping; "()" matches the empty text
//   x* x+ x?   repetition of the preceding item; a repetition directly after
//              a repetition applies to the repeated item ("a**" is "a*",
//              "a+?" is "(a+)?"), as do repetitions of "^" and "$"
//   ^  $       start and end of a line: "^" holds at the start of the text
//              and after a line break, "$" at the end of the text and before
//              a line break; a line break is LF, CR, or CR LF (never an empty
//              line between the CR and the LF of one CR LF)
//   \a \b \t \n \v \f \r   the control characters 7 to 13
//   \xH...     one to four hexadecimal digits: a character code
//   \O...      one to six octal digits: a character code
//   \c         any other character c, literally ("\N" is "N": only the
//              lower-case escape letters are special, and the knowledge data
//              arrive upper-cased)
// A character code is a code page 932 code: up to 255 one byte, above it
// the two bytes of a double-byte character (\x82A0 is "あ").
// The empty pattern matches every text.
//
// A pattern that cannot be parsed throws EbmREToken; these are all the cases:
//   - an unbalanced parenthesis: "(" never closed, or a ")" with no "("
//   - an unclosed class: "[" with no closing "]" ("[]" and "[^]" included)
//   - a repetition with nothing before it: at the start, after "(" or "|"
//   - a lone "\" at the end of the pattern (also inside a class)
//   - an inverted range such as "[z-a]"
//   - "\x" not followed by a hexadecimal digit
//   - a character code with no character in code page 932 (a lone lead
//     byte, an unassigned pair, a code above 0xFFFF)
//   - groups nested deeper than kMaxNesting
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::pattern {

enum class TNodeKind : uint8_t {
  kEmpty,    // matches the empty text
  kLiteral,  // Ch
  kAny,
  kClass,  // Ranges[First .. First+Count), Negated
  kBol,
  kEol,
  kConcat,  // Children[First .. First+Count)
  kAlt,     // Children[First .. First+Count)
  kStar,    // Children[First]
  kPlus,
  kQuest,
};

struct TNode {
  TNodeKind Kind = TNodeKind::kEmpty;
  bool Negated = false;
  char16_t Ch = 0;
  uint32_t First = 0;
  uint32_t Count = 0;
};

struct TRange {
  char16_t Lo;
  char16_t Hi;
};

// The parse tree: nodes refer to each other by index; Root is the whole
// pattern. Class ranges are sorted and merged.
struct TParseTree {
  std::vector<TNode> Nodes;
  std::vector<uint32_t> Children;
  std::vector<TRange> Ranges;
  uint32_t Root = 0;
  bool HasAnchors = false;

  const TNode& operator[](uint32_t i) const { return Nodes[i]; }
  const uint32_t* ChildrenOf(const TNode& n) const { return Children.data() + n.First; }
};

// Deeper nesting is refused so that no hostile pattern can exhaust the stack.
inline constexpr int kMaxNesting = 500;

// Throws EbmREToken (Pattern.h) when the pattern cannot be parsed.
TParseTree ParsePattern(std::u16string_view pattern);

// Why a pattern cannot be parsed, for authoring tools: the reason (the text
// of the EbmREToken without its "pattern: " prefix) and the 1-based column
// where the parser stopped (one past the end for a pattern that ends too
// soon). Nothing when the pattern parses.
struct TPatternFault {
  std::string Reason;
  size_t Column = 0;
};
std::optional<TPatternFault> FindPatternFault(std::u16string_view pattern);

}  // namespace kiv::pattern
