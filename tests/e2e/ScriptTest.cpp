// Scripts across the code page 932 boundary: ExpandTags takes and returns
// code page 932 bytes, and a double-byte character whose second byte is an
// ASCII "|", "{", "}", "[", "]" or "\" must stay one character to every tag.
// The script cases of the tag families run through the exports in
// ScriptTableTest.cpp.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../character/CharacterFolder.h"
#include "Host.h"
#include "kiv.h"

namespace {

using kiv::test::Ansi;
using kiv::test::Reply;

// One script and its expansion, both written in UTF-8 here and passed as
// code page 932. Rows of one table run in order on one character.
struct TScript {
  const char* Script;
  const char* Expected;
};

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FLib.Valid()) << dlerror();
    FDir.WriteLines("c.txt", {"ふうん"});
    kiv::test::WriteCharacter(FDir, "s.chr",
                              {{"version", "210"}, {"name", "Script"}, {"datac2", "c.txt"}});
    FId = FLib.Load(kiv::test::Utf8(FDir.File("s.chr")));
    ASSERT_GT(FId, 0);
  }
  void TearDown() override {
    if (FId > 0) FLib.UnloadCharacter(FId);
  }

  // The expansion as code page 932 bytes.
  std::string ExpandBytes(const std::string& bytes) {
    Reply result = FLib.Expand(FId, bytes);
    if (!result.Text) return "<nil>";
    EXPECT_EQ(result.Size, static_cast<int32_t>(result.Text->size() + 1));
    return *result.Text;
  }
  std::string Expand(const std::string& utf8) { return ExpandBytes(Ansi(utf8)); }

  void ExpectTable(const std::vector<TScript>& rows) {
    for (const TScript& row : rows) {
      SCOPED_TRACE(row.Script);
      EXPECT_EQ(Expand(row.Script), Ansi(row.Expected));
    }
  }

  kiv::test::Library FLib;
  kiv::test::TempDir FDir;
  int32_t FId = 0;
};

// Characters whose second code page 932 byte is "|", "{", "}", "[", "]" or
// "\" are single characters to every tag.
TEST_F(ScriptTest, DoubleByteCharactersAreNeverSeparatorsOrBraces) {
  ExpectTable({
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
  });
}

}  // namespace
