// The family tables of script cases (tests/script/cases) through the
// library's exports: each row on a character of its own, loaded from a
// folder, its setup and input handed to ExpandTags as code page 932 bytes and
// the result compared with the code page 932 bytes of the expected text. The
// same tables run at the unit level in tests/script/ScriptTableTest.cpp.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../character/CharacterFolder.h"
#include "Host.h"
#include "script/cases/ScriptCases.h"
#include "support/TestSupport.h"

namespace {

using kiv::test::Ansi;
using kiv::test::Reply;
using kiv::test::TScriptCase;
using kiv::test::TScriptGroup;

class ScriptTableExports : public ::testing::TestWithParam<const TScriptGroup*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FLib.Valid()) << dlerror();
    FDir.WriteLines("c.txt", {"ふうん"});
    kiv::test::WriteCharacter(FDir, "s.chr",
                              {{"version", "210"}, {"name", "Script"}, {"datac2", "c.txt"}});
  }

  // The expansion as code page 932 bytes; its block must hold exactly them.
  std::string Expand(int32_t id, const std::string& bytes) {
    Reply result = FLib.Expand(id, bytes);
    if (!result.Text) return "<nil>";
    EXPECT_EQ(result.Size, static_cast<int32_t>(result.Text->size() + 1));
    return *result.Text;
  }

  kiv::test::Library FLib;
  kiv::test::TempDir FDir;
};

TEST_P(ScriptTableExports, EveryRowExpandsAsStated) {
  const std::vector<TScriptCase>& rows = GetParam()->Cases;
  if (std::none_of(rows.begin(), rows.end(), kiv::test::RunsThroughExports)) {
    GTEST_SKIP() << "every row of this group runs at the unit level only; its rows say why";
  }
  for (const TScriptCase& c : rows) {
    if (!kiv::test::RunsThroughExports(c)) continue;
    SCOPED_TRACE(std::string("setup «") + c.Setup + "» input «" + c.Input + "»");
    const int32_t id = FLib.Load(kiv::test::Utf8(FDir.File("s.chr")));
    ASSERT_GT(id, 0);
    Expand(id, Ansi(c.Setup));
    EXPECT_EQ(Expand(id, Ansi(c.Input)), Ansi(c.Expected));
    EXPECT_EQ(FLib.UnloadCharacter(id), 0);
    // Upper slots would pass to the next row through the variables file.
    std::filesystem::remove(FDir.Path() / "s.tvs");
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTableExports,
                         ::testing::ValuesIn(kiv::test::ScriptGroups()),
                         [](const ::testing::TestParamInfo<const TScriptGroup*>& info) {
                           return std::string(info.param->Name);
                         });

}  // namespace
