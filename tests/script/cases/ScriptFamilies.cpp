/*
 * Lists the six case tables by family name, each with the address of the vector its function
 * returns.
 */
#include "script/cases/ScriptCases.h"

namespace kiv::test {

const std::vector<TScriptFamily>& ScriptFamilies() {
  static const std::vector<TScriptFamily> families = {
      {"Expansion", &ExpansionCases()}, {"Conditions", &ConditionCases()},
      {"Variables", &VariableCases()},  {"Arithmetic", &ArithmeticCases()},
      {"Dates", &DateCases()},          {"Text", &TextCases()},
  };
  return families;
}

}  // namespace kiv::test
