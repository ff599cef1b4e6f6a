// The conditions of the control sets that cannot work as meant:
//   - a condition with an effect (a tag that changes a variable or runs a
//     program): every condition of the groups the walk reaches is expanded
//     on every Think, so the change happens whether or not its entry
//     answers;
//   - a condition whose value is constant given which variables the
//     character ever sets: it reads nothing but variables no script sets
//     and tags whose value follows from their operands, so it is always
//     True (the entry answers every time it is asked) or always False (it
//     never answers).
#pragma once

#include <optional>
#include <set>
#include <string>

#include "Character/Character.h"
#include "Utils/Diagnostics.h"

namespace kiv::analysis {

// SetVariables: the variables some script sets ("MEMO54", "COUNT01", ...).
void LintConditions(const kiv::TCharacter& Character, const std::set<std::u16string>& SetVariables,
                    TDiagnosticsSink& Sink);

// The variable a tag (its normalised text, braces excluded) reads or sets
// ("MEMO54"), and whether it sets it; nothing for another tag.
struct TVariableUse {
  std::u16string Name;
  bool Sets = false;
};
std::optional<TVariableUse> VariableUse(const std::u16string& Tag);

}  // namespace kiv::analysis
