// The family tables of script cases (tests/script/cases) at the unit level:
// each row expanded by the interpreter on a fresh character state, under a
// fixed clock. The same tables run through the library's exports in
// tests/e2e/ScriptTableTest.cpp.
#include <gtest/gtest.h>

#include <string>

#include "Character/Script/CharacterState.h"
#include "Character/Script/ExpandScript.h"
#include "Utils/DateTime.h"
#include "script/cases/ScriptCases.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::TScriptCase;
using test::TScriptFamily;

class ScriptTableUnit : public ::testing::TestWithParam<TScriptFamily> {};

TEST_P(ScriptTableUnit, EveryRowExpandsAsStated) {
  // 2004/03/07 (a Sunday) 09:05:02.999.
  const double now = EncodeDateTime({2004, 3, 7, 9, 5, 2, 0}) + 0.999 / 86'400;
  test::FixedClock clock(now, 0);
  for (const TScriptCase& c : *GetParam().Cases) {
    if (!test::RunsAtUnitLevel(c)) continue;
    SCOPED_TRACE(std::string("setup «") + c.Setup + "» input «" + c.Input + "»");
    TCharacterState state;
    ExpandScript(state, test::U(c.Setup));
    EXPECT_EQ(test::Utf8(ExpandScript(state, test::U(c.Input))), c.Expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Families, ScriptTableUnit, ::testing::ValuesIn(test::ScriptFamilies()),
                         [](const ::testing::TestParamInfo<TScriptFamily>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace kiv
