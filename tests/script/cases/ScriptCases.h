// The script cases of the tag families, each stated once and run at two
// levels: by the interpreter on a character state
// (tests/script/ScriptTableTest.cpp) and through the ExpandTags export of the
// built library on a loaded character (tests/e2e/ScriptTableTest.cpp), where
// input and expected text cross as code page 932 bytes. The same rows run through both, so the
// library shows the interpreter's behaviour and neither level keeps a copy of the other's rows.
//
// Each row runs on a fresh character: its setup script is expanded first (the
// output ignored, so it may set variables), then its input, whose expansion
// must be the expected text. Texts are UTF-8 here.
//
// A row that can hold at one level only says so with its Level, and a comment
// says why. The unit level fixes the clock at 2004/03/07 (a Sunday) 09:05:02;
// the library reads its own clock, so rows that show the instant run at the
// unit level only.
#pragma once

#include <ostream>
#include <vector>

namespace kiv::test {

// Where a row runs: both levels, or only where what it needs exists (the
// fixed clock of the unit level; a loaded character's files or data sets).
enum class TLevel { Both, UnitOnly, ExportsOnly };

struct TScriptCase {
  const char* Input;
  const char* Expected;  // a remnant when the tag fails or has no value
  const char* Setup = "";
  TLevel Level = TLevel::Both;
};

// The rows about one behaviour of a family; the name is a test name part
// ("Family_Behaviour": letters, digits and "_").
struct TScriptGroup {
  const char* Name;
  std::vector<TScriptCase> Cases;
};

inline void PrintTo(const TScriptGroup* group, std::ostream* out) { *out << group->Name; }

// The tables, one per family, each a list of groups.
const std::vector<TScriptGroup>& ExpansionCases();   // scanning, remnants, braces, keywords
const std::vector<TScriptGroup>& ConditionCases();   // selection, logic, comparisons, LIKE, ISSAMED
const std::vector<TScriptGroup>& VariableCases();    // MEMO, COUNT, FLAG
const std::vector<TScriptGroup>& ArithmeticCases();  // operators, functions, number texts
const std::vector<TScriptGroup>& DateCases();        // date, time, DATEDIFF
const std::vector<TScriptGroup>& TextCases();        // BR, parts of text, SCRIPTIZE, fixed choices

// Every group of every family, for parameterised tests named after the group.
const std::vector<const TScriptGroup*>& ScriptGroups();

// Whether a row runs at the level.
inline bool RunsAtUnitLevel(const TScriptCase& c) { return c.Level != TLevel::ExportsOnly; }
inline bool RunsThroughExports(const TScriptCase& c) { return c.Level != TLevel::UnitOnly; }

}  // namespace kiv::test
