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
  // For each witness: its entry's "file:line" and whether the engine's own
  // Answer confirms it (CheckWitnesses).
  std::vector<std::u16string> WitnessWhere;
  std::vector<bool> WitnessHolds;
};

TCheckResult CheckCharacter(const std::u16string& CharacterPath, TDiagnosticsSink& Sink);

}  // namespace kiv::analysis
