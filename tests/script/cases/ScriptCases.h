// The script cases of the tag families, each stated once and run at two
// levels: by the interpreter on a character state (tests/script, fixture
// ScriptFixture) and through the ExpandTags export of the built library on a
// loaded character (tests/e2e), where input and expected text cross as code
// page 932 bytes. The same rows run through both, so the library shows the
// interpreter's behaviour and neither level keeps a copy of the other's rows.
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

enum class TLevel { Both, UnitOnly, ExportsOnly };

struct TScriptCase {
  const char* Input;
  const char* Expected;  // a remnant when the tag fails or has no value
  const char* Setup = "";
  TLevel Level = TLevel::Both;
};

// One table: the name is a test name part (letters only).
struct TScriptFamily {
  const char* Name;
  const std::vector<TScriptCase>* Cases;
};

// The tables, one per family.
const std::vector<TScriptCase>& ExpansionCases();   // scanning, remnants, braces, keywords
const std::vector<TScriptCase>& ConditionCases();   // selection, logic, comparisons, LIKE, ISSAMED
const std::vector<TScriptCase>& VariableCases();    // MEMO, COUNT, FLAG
const std::vector<TScriptCase>& ArithmeticCases();  // operators, functions, number texts
const std::vector<TScriptCase>& DateCases();        // date, time, DATEDIFF
const std::vector<TScriptCase>& TextCases();        // BR, parts of text, SCRIPTIZE, fixed choices

inline void PrintTo(const TScriptFamily& family, std::ostream* out) { *out << family.Name; }

// Every family, for parameterised tests named after the family.
const std::vector<TScriptFamily>& ScriptFamilies();

// Whether a row runs at the level.
inline bool RunsAtUnitLevel(const TScriptCase& c) { return c.Level != TLevel::ExportsOnly; }
inline bool RunsThroughExports(const TScriptCase& c) { return c.Level != TLevel::UnitOnly; }

}  // namespace kiv::test
