// The tag expansion engine of TessalScript.
//
// Expands every tag of a text for one character, inner to outer and left to
// right, splicing each value back into the text where it is read again. Never
// reports an error: a failing tag has the empty value. An empty value leaves
// the tag in the output as a remnant at nesting depth 1 or 2 and removes it at
// depth 3 or more. A closing brace with no open brace makes the whole result
// empty; braces left open at the end cut the result at the outermost of them.
// "Now" is read once per expansion, so every date tag shows the same instant.
// The scan is iterative; nesting never recurses on the machine stack.
//
// Bound on repeated expansion. A value that reproduces its own tag (a text
// variable holding «{MEMO01}» read by «{MEMO01}», a SCRIPTIZE: loop) would be
// read again without end, so one expansion does at most kMaxTagEvaluations tag
// evaluations beyond one for each closing brace of the input (every tag
// written in the input can be evaluated; what is bounded is what the
// re-reading of values brings about), and it inserts values of at most
// kMaxInsertedUnits UTF-16 units in total (every character of the work text is
// read once plus once per insertion, so this bounds the work as well as the
// size of the work text, whatever the length of the input). When a further
// evaluation or insertion would pass a bound, the scan stops and the result
// is the work text as it stands: what was expanded so far, then the tag being
// closed as written (its inner tags expanded), then the rest of the text
// unexpanded, braces included. Nothing the author wrote vanishes, and a
// self-reproducing value ends as its own tag, not expanded further (a text
// variable holding «{MEMO01}» read by «a{MEMO01}b» gives «a{MEMO01}b»).
// The tag whose value would pass the insertion bound has been evaluated, its
// effects made; it stays as written. Effects of the tags evaluated until then
// stay. The result is at most the input plus kMaxInsertedUnits units long.
//
// The cost of one LIKE grows with its text times its pattern, so a script
// could make a few huge comparisons take minutes. One expansion may match
// patterns for at most kMaxMatchWork units of (text length + 1) x (pattern
// length + 1), about a second of work at worst; a LIKE that would pass the
// bound fails (the empty value) and the expansion goes on.
//
// Text a user typed is data, never script. It reaches the interpreter
// through PREV (FLastInput), OPERATEMESSAGE (FOperateMessage) and the profile
// tags (MYOJI, NAMAE, FULLNAME, HN, NICKNAME), directly or through variables
// (also persisted ones) and SCRIPTIZE:. Since every inserted value is read
// again, such text could otherwise open tags: a typed «{FLAG07:TRUE}» would
// set a flag where an answer shows {PREV}. The engine therefore turns the
// braces and square brackets of user text into their full-width forms where
// it enters (Think's input, SetProperty of the profile texts; see
// UserTextAsData in Utils/TextUtils.h). The interpreter itself takes every
// text as it comes: full-width braces are ordinary text to the scan, and
// nothing turns them back into half-width ones (SCRIPTIZE: changes only the
// half-width brackets; normalisation folds them only inside N, which no tag
// gives back as its value). Matching is unchanged, since patterns, conditions
// and markers are compared in normalised form, which folds the full-width
// forms back; the text shows as typed except for those four characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kiv {

class TCharacterState;

inline constexpr int kMaxTagEvaluations = 250'000;
inline constexpr size_t kMaxInsertedUnits = 10'000'000;
inline constexpr int64_t kMaxMatchWork = 300'000'000;

std::u16string ExpandScript(TCharacterState& Character, const std::u16string& Text);

}  // namespace kiv
