// The family tables of script cases (tests/script/cases) at the unit level:
// each row expanded by the interpreter on a fresh character state, under a
// fixed clock. The same tables run through the library's exports in
// tests/e2e/ScriptTableTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Character/Script/CharacterState.h"
#include "Character/Script/ExpandScript.h"
#include "Utils/DateTime.h"
#include "script/cases/ScriptCases.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::TScriptCase;
using test::TScriptGroup;

class ScriptTableUnit : public ::testing::TestWithParam<const TScriptGroup*> {};

TEST_P(ScriptTableUnit, EveryRowExpandsAsStated) {
  const std::vector<TScriptCase>& rows = GetParam()->Cases;
  if (std::none_of(rows.begin(), rows.end(), test::RunsAtUnitLevel)) {
    GTEST_SKIP() << "every row of this group runs through the exports only; its rows say why";
  }
  // 2004/03/07 (a Sunday) 09:05:02.999.
  const double now = EncodeDateTime({2004, 3, 7, 9, 5, 2, 0}) + 0.999 / 86'400;
  test::FixedClock clock(now, 0);
  for (const TScriptCase& c : rows) {
    if (!test::RunsAtUnitLevel(c)) continue;
    SCOPED_TRACE(std::string("setup «") + c.Setup + "» input «" + c.Input + "»");
    TCharacterState state;
    ExpandScript(state, test::U(c.Setup));
    EXPECT_EQ(test::Utf8(ExpandScript(state, test::U(c.Input))), c.Expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTableUnit, ::testing::ValuesIn(test::ScriptGroups()),
                         [](const ::testing::TestParamInfo<const TScriptGroup*>& info) {
                           return std::string(info.param->Name);
                         });

}  // namespace
}  // namespace kiv
