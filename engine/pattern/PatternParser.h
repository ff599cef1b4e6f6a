// The parser of the pattern dialect: turns a pattern text into a small parse
// tree. Owns nothing but the tree it returns; never matches text.
//
// The dialect, one UTF-16 unit being one character:
//   c          a literal character; every character not named below is
//              literal, braces included ("{REPEATED}" is plain text)
//   .          any one character, CR and LF included
//   [...]      a class; "a-z" is a range; "]" is literal when first, "-" is
//              literal when first, last or right after a range, but like
//              any character it begins a range when "-" and a character
//              other than "]" follow it ("[--A]" is "-" to "A", "[A-C--E]"
//              holds "-" to "E");
//              "\" escapes inside a class as outside it ("[\]\-]")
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
//
// Ranges run over code page 932 codes, not UTF-16 values: the ends and the
// tested character compare by their codes, the byte of a single-byte
// character and lead byte * 256 + trail byte otherwise (platform::AnsiCode,
// a table lookup). So "[亜-熙]" (0x889F-0xEAA4) holds every kanji of levels 1
// and 2, "[一-龠]" does not hold 愛 (0x88A4, below 一 at 0x88EA), "[話-腕]"
// (0x9862-0x9872) is a range although 話 is U+8A71 and 腕 U+8155, and
// half-width katakana (0xA1-0xDF) lie between ASCII and the double-byte
// characters. A range end written as a character code ("[\x889F-\x9872]",
// "[\104237-\114162]") is that code as written.
//   - A character with no code page 932 code (text never holds one once it
//     has come through code page 932, but UTF-16 callers may pass any) lies
//     in no range: a range with such an end holds nothing, and such a
//     character matches a class only where it is listed alone. It is not in
//     a negated range either, so "[^a-z]" matches it: a negated class
//     matches every character the positive class would not.
//   - A character code page 932 holds twice (NEC-selected IBM extensions at
//     0xED40-0xEEFC and IBM extensions at 0xFA40-0xFC4B) reaches the engine
//     as one UTF-16 character and is compared by the code UnicodeToAnsi
//     writes for it, the 0xFA-0xFC one (0xEEEF "ⅰ" compares as 0xFA40).
//   - A class of one character listed alone is that character as a literal.
// The empty pattern matches every text.
//
// A pattern that cannot be parsed throws EbmREToken; these are all the cases:
//   - an unbalanced parenthesis: "(" never closed, or a ")" with no "("
//   - an unclosed class: "[" with no closing "]" ("[]" and "[^]" included)
//   - a repetition with nothing before it: at the start, after "(" or "|"
//   - a lone "\" at the end of the pattern (also inside a class)
//   - an inverted range such as "[z-a]" or "[腕-話]" (by codes, see above)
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
  Empty,    // matches the empty text
  Literal,  // Ch
  Any,
  Class,  // Ranges[First .. First+Count), Negated
  Bol,
  Eol,
  Concat,  // Children[First .. First+Count)
  Alt,     // Children[First .. First+Count)
  Star,    // Children[First]
  Plus,
  Quest,
};

struct TNode {
  TNodeKind Kind = TNodeKind::Empty;
  bool Negated = false;
  char16_t Ch = 0;
  uint32_t First = 0;
  uint32_t Count = 0;
};

// A class compares characters by their keys: a character's code page 932
// code (0 .. 0xFFFF), or kNoCodeKeys + its UTF-16 unit for a character with
// no code, above every code. Matching a class is a table lookup and a binary
// search of its ranges, so matching stays linear.
inline constexpr uint32_t kNoCodeKeys = 0x10000;
uint32_t ClassKey(char16_t c);
// The same from the code table (platform::AnsiCodeTable), for the matcher's
// inner loop.
inline uint32_t ClassKey(char16_t c, const uint16_t* codes) {
  const uint16_t code = codes[c];
  return code != 0 || c == 0 ? code : kNoCodeKeys + c;
}

// Keys Lo .. Hi, both included.
struct TRange {
  uint32_t Lo;
  uint32_t Hi;
};

// The parse tree: nodes refer to each other by index; Root is the whole
// pattern. Class ranges are ranges of keys, sorted and merged.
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
