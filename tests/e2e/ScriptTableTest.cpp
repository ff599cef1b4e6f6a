// Scripts through the library's exports, as code page 932 bytes both ways.
// The family tables of script cases (tests/script/cases) run here, each row on
// a character of its own, its setup and input handed to ExpandTags and the
// result compared with the bytes of the expected text; the same tables run at
// the unit level in tests/script/ScriptTableTest.cpp. What only the boundary
// shows stays here too: a double-byte character whose second byte is an ASCII
// "|", "{", "}", "[", "]" or "\" must stay one character to every tag.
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

// A character with nothing but one data file, loaded through the library.
class ScriptCharacter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FLib.Valid()) << dlerror();
    FDir.WriteLines("c.txt", {"ふうん"});
    kiv::test::WriteCharacter(FDir, "s.chr",
                              {{"version", "210"}, {"name", "Script"}, {"datac2", "c.txt"}});
  }

  int32_t Load() { return FLib.Load(kiv::test::Utf8(FDir.File("s.chr"))); }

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

class ScriptTableExports : public ScriptCharacter,
                           public ::testing::WithParamInterface<const TScriptGroup*> {};

TEST_P(ScriptTableExports, EveryRowExpandsAsStated) {
  const std::vector<TScriptCase>& rows = GetParam()->Cases;
  if (std::none_of(rows.begin(), rows.end(), kiv::test::RunsThroughExports)) {
    GTEST_SKIP() << "every row of this group runs at the unit level only; its rows say why";
  }
  for (const TScriptCase& c : rows) {
    if (!kiv::test::RunsThroughExports(c)) continue;
    SCOPED_TRACE(std::string("setup «") + c.Setup + "» input «" + c.Input + "»");
    const int32_t id = Load();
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

// Characters whose second code page 932 byte is "|", "{", "}", "[", "]" or
// "\" are single characters to every tag. Rows run in order on one character.
TEST_F(ScriptCharacter, DoubleByteCharactersAreNeverSeparatorsOrBraces) {
  static const struct {
    const char* Script;
    const char* Expected;
  } kRows[] = {
      {"ポボマゼゾソ", "ポボマゼゾソ"},
      {"{CHOICEポ}", "ポ"},
      {"{LENGTH:ポボマゼゾソ}", "6"},
      {"{LEFT2|ポボマ}/{RIGHT1|ポボマ}/{MID2|1|ポボマ}", "ポボ/マ/ボ"},
      {"{POSマ|ボマ}/{EQポ|ポ}/{LIKEソース|ソ}", "2/True/True"},
      {"{IFTRUEポ|ボ}{IFFALSEポ|ボ}", "ポボ"},
      {"{SCRIPTIZE:ゼBRゾ}", "ゼBRゾ"},
      {"{MEMO22:ソ表ポ}{MEMO22}", "{MEMO22:ソ表ポ}ソ表ポ"},
      {"ボ{BR}マ", "ボ\r\nマ"},
      {"{ポ}", "{ポ}"},
  };
  const int32_t id = Load();
  ASSERT_GT(id, 0);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.Script);
    EXPECT_EQ(Expand(id, Ansi(row.Script)), Ansi(row.Expected));
  }
  EXPECT_EQ(FLib.UnloadCharacter(id), 0);
}

}  // namespace
