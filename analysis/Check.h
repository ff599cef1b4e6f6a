// "kiv check" as a function: loads a character with the engine's own
// loaders and reports to a sink everything they pass over in silence, then
// what the lints find (Lint.h) and what the character will live without.
// The character's variables file is left as it was.
#pragma once

#include <string>
#include <vector>

#include "Reachability.h"
#include "Utils/Diagnostics.h"

namespace kiv::analysis {

struct TCheckResult {
  bool Loaded = false;  // false: the sink has heard why the load failed
  TReachability Reachability;
  // With ConfirmWitnesses, for each witness: its entry's "file:line" and
  // whether the engine's own Answer confirms it (CheckWitnesses); empty
  // otherwise.
  std::vector<std::u16string> WitnessWhere;
  std::vector<bool> WitnessHolds;
};

struct TCheckOptions {
  // Runs every witness through the engine (kiv check --witness); the
  // findings do not depend on it, and an editor that checks as the author
  // types leaves it off, since it costs more than the rest.
  bool ConfirmWitnesses = false;
  // The answers of this character's last check (QuestionMemo.h), for a
  // caller that checks the same character again and again, as an editor
  // does after each edit; null: nothing is kept.
  TQuestionMemo* Memo = nullptr;
};

TCheckResult CheckCharacter(const std::u16string& CharacterPath, TDiagnosticsSink& Sink,
                            const TCheckOptions& Options = {});

}  // namespace kiv::analysis
