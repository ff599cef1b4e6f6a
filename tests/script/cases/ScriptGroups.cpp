/*
 * Flattens the family tables into one list of group pointers, in family order, built once on first
 * use.
 */
#include "script/cases/ScriptCases.h"

namespace kiv::test {

const std::vector<const TScriptGroup*>& ScriptGroups() {
  static const std::vector<const TScriptGroup*> all = [] {
    std::vector<const TScriptGroup*> groups;
    for (const std::vector<TScriptGroup>* family :
         {&ExpansionCases(), &ConditionCases(), &VariableCases(), &ArithmeticCases(), &DateCases(),
          &TextCases()}) {
      // Points into the family's own vector, which must not reallocate afterwards.
      for (const TScriptGroup& group : *family) groups.push_back(&group);
    }
    return groups;
  }();
  return all;
}

}  // namespace kiv::test
