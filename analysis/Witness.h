// The witnesses of reachable entries (Reachability.h) put to the engine:
// checked with the data set's own Answer, and recorded as a transcript that
// "kiv replay" plays.
#pragma once

#include <string>
#include <vector>

#include "Character/Character.h"
#include "Reachability.h"

namespace kiv::analysis {

// For each witness, whether the real Answer of its data set, asked with the
// witness (after the witness's last answer, for set A), has the entry's
// priority group as the first with candidates and the entry among them. The
// sets are asked as loaded afresh and reusable, so that no check uses up an
// entry for the next.
std::vector<bool> CheckWitnesses(const kiv::TCharacter& Character,
                                 const std::vector<TWitness>& Witnesses);

// Writes a transcript that says every witness to the character loaded
// afresh ("! reload", "! reset"; only "! reset" before an entry of a
// reusable set B, which a turn does not change) with only the entry's data set selected,
// after a turn that gives the last answer a follow-up needs (when another
// witness's entry answers it), with a fixed seed and clock, and records
// what the character answered. Throws TFailure when the file cannot be
// written or the character does not load.
void RecordWitnesses(const std::u16string& CharacterPath, const TReachability& Reachability,
                     const std::string& File);

}  // namespace kiv::analysis
