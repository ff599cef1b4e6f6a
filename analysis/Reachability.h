// Which entries can answer, decided from the patterns themselves: for every
// entry of the pattern sets (A and B) an utterance that makes it a
// candidate (its witness), or the entries that take every utterance it
// matches; and the data sets that an always-matching entry of a set asked
// before them closes for good.
//
// An entry of a reusable set is dead when every utterance it matches is
// matched by entries of earlier priority groups of its set (for set A: by
// earlier entries whose last-answer patterns match every last answer its
// own does). A once-only set's entries are used up in time, so they close
// nothing for good; its entries only get witnesses. Inclusion is decided on
// the automata (Inclusion.h); a question that would pass the bound is
// reported as undecided (an info line), never guessed.
//
// Set A also gets two checks on what the character can say (every answer
// of every set, each tag taken as any text): a follow-up whose last-answer
// pattern matches none of it can never fire; a follow-up of a reusable set
// whose own answer matches its own last-answer pattern and whose utterance
// pattern takes every plain utterance captures every later turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Character/Character.h"
#include "EntryRef.h"
#include "Utils/Diagnostics.h"

namespace kiv::analysis {

struct TWitness {
  TEntryRef Entry;
  std::u16string Said;  // in characters normalisation leaves as they are
  // Set A: a (normalised) last answer the entry follows up.
  std::optional<std::u16string> LastAnswer;
};

struct TReachability {
  std::vector<TWitness> Witnesses;    // reachable entries, in set and entry order
  std::vector<TDiagnostic> Findings;  // warnings and undecided (info) lines
};

class TQuestionMemo;

// With a Memo (QuestionMemo.h), the questions the last analysis of this
// character asked are answered from it, and it keeps this analysis's
// answers for the next; the result is the same with or without.
TReachability AnalyseReachability(const kiv::TCharacter& Character, TQuestionMemo* Memo = nullptr);

// "file:line" of an entry, as messages name it.
std::u16string WhereIs(const kiv::TCharacter& Character, TEntryRef Entry);

}  // namespace kiv::analysis
