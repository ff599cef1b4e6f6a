// The tag expansion engine of TessalScript.
//
// Expands every tag of a text for one character, inner to outer and left to
// right, splicing each value back into the text where it is read again. Never
// reports an error: a failing tag has the empty value. An empty value leaves
// the tag in the output as a remnant at nesting depth 1 or 2 and removes it at
// depth 3 or more. The scan is iterative; nesting never recurses on the
// machine stack.
#pragma once

#include <string>

namespace kiv {

class TCharacterState;

std::u16string ExpandScript(TCharacterState& Character, const std::u16string& Text);

}  // namespace kiv
