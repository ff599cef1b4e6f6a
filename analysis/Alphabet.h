// The characters a normalised utterance can hold, cut into blocks that a
// given set of patterns cannot tell apart, so that an analysis explores one
// character per block instead of 65,536.
//
// An utterance reaches the data sets through a code page 932 block and
// NormalizeText, so it holds only characters that code page 932 carries
// (and gives back as themselves) and that normalisation leaves as they are:
// no lower-case ASCII letter, no full-width digit, no ideographic space.
// Patterns compare characters by their class keys (pattern::ClassKey), so a
// block is an interval of keys cut at every literal and class range the
// patterns test; CR and LF, which the anchors look at, are blocks of their
// own. A block with no such character is left out.
#pragma once

#include <cstdint>
#include <vector>

#include "pattern/PatternParser.h"

namespace kiv::analysis {

// The line position a character makes for the anchors.
enum class TCharKind : uint8_t { Other, CR, LF };

struct TBlock {
  uint32_t Lo, Hi;  // class keys, both included
  // The character that stands for the block in a witness: the one a user
  // types most readily (kana, kanji, letters, digits before punctuation,
  // blanks and control characters).
  char16_t Sample;
  TCharKind Kind;
};

// Blocks for patterns whose tests use the keys in Tested (a literal is the
// range of its own key). Ordered with the most readable samples first; CR
// and LF last, and only with LineBreaks.
std::vector<TBlock> PartitionAlphabet(const std::vector<pattern::TRange>& Tested, bool LineBreaks);

// Whether a character can stand in a normalised utterance.
bool IsUtteranceChar(char16_t c);

}  // namespace kiv::analysis
