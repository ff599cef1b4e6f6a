// The keyword table of TessalScript: which handler evaluates a tag.
//
// A tag is looked up by the first character of its normalised text N. Each of
// the 30 listed first characters has its keywords in a fixed order, each with
// the condition under which it is taken; the first keyword whose condition
// holds is taken, and its handler alone decides the value (a later keyword of
// the row is never tried, even when the handler fails). The table is constant
// data; it holds no state and evaluates nothing itself.
#pragma once

#include <span>
#include <string_view>

#include "Character/Script/Tag.h"

namespace kiv {

// Whether the tag must hold a "|" (P > 0), must hold none (P = 0), or either.
enum class TBar { Any, Has, None };

// The "taken when" condition of one keyword; every part that is set must
// hold. Positions are 1-based in N.
struct TTakenWhen {
  TBar Bar = TBar::Any;
  bool Exact = false;            // the whole of N is the keyword
  int MinLength = 0;             // L >= MinLength
  int NotLength = 0;             // L != NotLength (0: no such condition)
  std::u16string_view At2{};     // N[2..] begins with this text
  std::u16string_view NotAt2{};  // N[2..] does not begin with this text
  int CharAt = 0;                // N[CharAt] is Char (0: no such condition)
  char16_t Char = 0;
};

struct TKeyword {
  char16_t First;
  std::u16string_view Name;
  TTakenWhen When;
  TTagHandler Handler;
};

// Every row, in table order; rows of one first character are adjacent.
std::span<const TKeyword> KeywordTable();

bool IsTaken(const TKeyword& Keyword, const TTag& Tag);

// The handler of the first keyword of N[1]'s row that is taken, or nullptr
// when the first character is not listed or no keyword is taken.
TTagHandler SelectKeyword(const TTag& Tag);

}  // namespace kiv
