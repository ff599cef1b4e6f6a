// TessalScript through the ExpandTags export of the built library, for a
// character loaded from a folder: code page 932 text in and out, the
// character's variables kept from one call to the next, and hostile scripts
// that must end with the documented outcome.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../character/CharacterFolder.h"
#include "Host.h"
#include "kiv.h"

namespace {

using kiv::test::Ansi;
using kiv::test::Reply;

// One script and its expansion, both written in UTF-8 here and passed as
// code page 932. Rows of one table run in order on one character, so a row
// sees the variables the rows before it left.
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

TEST_F(ScriptTest, EngineNestingRemnantsAndBraces) {
  ExpectTable({
      {"abc", "abc"},
      {"", ""},
      {"{}", "{}"},
      {"x{}y", "x{}y"},
      {"{ABC}", "{ABC}"},
      {"{これはコメント}", "{これはコメント}"},
      {"A{B{C}}D", "A{B{C}}D"},
      {"{A{B{C}}}", "{A{B}}"},
      {"{EQ{MEMO01}|}", "False"},
      {"{IF{EQ{MEMO01}|}空|あり}", "空"},
      {"abc}def", ""},
      {"abc{BR}xyz{def", "abc\r\nxyz"},
      {"{{DATE}", ""},
      {"{+1|abc}", "{+1|abc}"},
      {"{A{B{+1|abc}}}", "{A{B}}"},
      {"｛BR｝a|b:c[BR]", "｛BR｝a|b:c[BR]"},
      {"{ｂｒ}", "\r\n"},
      {"{EQ{SCRIPTIZE:[DATE]}|{DATE}}", "True"},
      {"{EQ{NOW}|{DATE} {TIME}}", "True"},
      // A remnant stored in a variable is expanded again when it is read.
      {"{MEMO02:{MEMO03}}{MEMO03:x}[{MEMO02}]", "{MEMO02:{MEMO03}}{MEMO03:x}[x]"},
      {"{MEMO04:[BR]}[{SCRIPTIZE:{MEMO04}}]", "{MEMO04:[BR]}[\r\n]"},
  });
}

TEST_F(ScriptTest, ConditionsAndSelection) {
  ExpectTable({
      {"{IF{FLAG10}はい|いいえ}", "いいえ"},
      {"{FLAG10!}{IF{FLAG10}はい|いいえ}", "{FLAG10!}はい"},
      {"{IFTRUEa|b|c}", "a"},
      {"{IFFALSEa|b|c}", "b|c"},
      {"{IF{FLAG10}|いいえ}", "{IFTrue|いいえ}"},
      {"{IF{FLAG10}{MEMO10:x}|y}{IF{FLAG11}{MEMO11:x}|y}{MEMO10}{MEMO11}", "{MEMO10:x}yxx"},
      {"{IF{FLAG10}{COUNT10++}|}{COUNT10}", "{COUNT10++}2"},
      {"{IF{FLAG11}{COUNT11++}|}{COUNT11}", "{IFFalse{COUNT11++}|}1"},
      {"{IF{MEMO12}a|b}", "{IF{MEMO12}a|b}"},
      {"{NOT:{FLAG10}}/{NOT:{FLAG11}}", "False/True"},
      {"{NOT:yes}", "{NOT:yes}"},
      {"{ANDTRUEX|TRUE}", "True"},
      {"{AND{FLAG10}|{FLAG11}}/{OR{FLAG10}|{FLAG11}}", "False/True"},
      {"{XORTRUE|TRUE}/{XORtrue|ｆａｌｓｅ}", "False/True"},
      {"{EQabc|ＡＢＣ}/{EQa|b|c}/{EQ |}/{NEa|b}", "True/False/False/True"},
      {"{==1|1.0}/{>3|3}/{>=3|3}/{<2|１０}/{!=1|1}/{<=-1|-1e0}", "True/False/True/True/False/True"},
      {"{==1|x}{=3|3}", "{==1|x}{=3|3}"},
      {"{LIKE電話03-1234|##-}/{LIKEabc|x}/{LIKEabc|(}/{LIKEabc|^A}", "True/False/False/True"},
      {"{ISSAMED2000/01/05|2024/01/05}/{ISSAMED2000/01/05 12:00:00|2024/01/06}", "True/False"},
      {"{ISSAMEX2000/01/05|2024/01/05}", "{ISSAMEX2000/01/05|2024/01/05}"},
      // The dates of the date tags read back; no birthday set is 1899/12/30.
      {"{ISSAMED{NOW}|{DATE}}/{ISSAMED{BIRTHDAY}|2024/12/30}", "True/True"},
  });
}

TEST_F(ScriptTest, VariablesKeepTheirValuesBetweenCalls) {
  ExpectTable({
      {"{MEMO20:こんにちは}", "{MEMO20:こんにちは}"},
      {"{MEMO20}", "こんにちは"},
      {"{MEMO20+!}{MEMO20}", "{MEMO20+!}こんにちは!"},
      {"{MEMO20C}{MEMO20}", "{MEMO20C}{MEMO20}"},
      {"{ＭＥＭＯ２１:Ａｂ}{memo21}", "{ＭＥＭＯ２１:Ａｂ}Ａｂ"},
      {"{MEMO100}{MEMO-1}{MEMO7:x}{MEMO7}", "{MEMO100}{MEMO-1}{MEMO7:x}{MEMO7}"},
      {"{MEMO10}{MEMO21}", "{MEMO10}Ａｂ"},
      {"{COUNT30}", "0"},
      {"{COUNT30++}{COUNT30}", "{COUNT30++}1"},
      {"{COUNT30:2.5}{COUNT30}", "{COUNT30:2.5}2.5"},
      {"{COUNT30+}{COUNT30:x}{COUNT30}", "{COUNT30+}{COUNT30:x}2.5"},
      {"{COUNT30--3}{COUNT30}", "{COUNT30--3}5.5"},
      {"{COUNT30--}{COUNT30-０.5}{COUNT30}", "{COUNT30--}{COUNT30-０.5}4"},
      {"{COUNT30:1/3}{COUNT30:1e400}{COUNT30}", "{COUNT30:1/3}{COUNT30:1e400}4"},
      {"{COUNT30:{/1|3}}{COUNT30}", "{COUNT30:0.333333333333333}0.333333333333333"},
      {"{FLAG40}", "False"},
      {"{FLAG40!}{FLAG40!}{FLAG40}", "{FLAG40!}{FLAG40!}False"},
      {"{FLAG40:yes}{FLAG40}", "{FLAG40:yes}False"},
      {"{FLAG40:true}{FLAG40}", "{FLAG40:true}True"},
      {"{MEMO41:[COUNT41++]}{SCRIPTIZE:{MEMO41}}{SCRIPTIZE:{MEMO41}}{COUNT41}",
       "{MEMO41:[COUNT41++]}{COUNT41++}{COUNT41++}2"},
  });
}

TEST_F(ScriptTest, TextAndFixedChoices) {
  ExpectTable({
      {"{BR}/{br}", "\r\n/\r\n"},
      {"{CHOICEa}", "a"},
      {"{CHOICE}", "{CHOICE}"},
      {"{RANDOMB:0}/{RANDOMB:100}/{RANDOMV:1}/{RANDOMV:0}", "False/True/0/0"},
      {"{RANDOMX:5}{RANDOM:5}", "{RANDOMX:5}{RANDOM:5}"},
      {"{LEFT2|あいう}/{LEFT9|あいう}/{LEFT２|あいう}", "あい/あいう/あい"},
      {"{LEFT0|あいう}", "{LEFT0|あいう}"},
      {"{RIGHT2|あいう}", "いう"},
      {"{RIGHT-1|あいう}", "{RIGHT-1|あいう}"},
      {"{MID2|2|abcdef}/{MID3|abcdef}/{MID0|2|abcdef}", "bc/cdef/ab"},
      {"{MID２|2|abcdef}", "{MID２|2|abcdef}"},
      {"{LENGTH:あいう}/{LENGTH:}", "3/0"},
      {"{POSc|abcabc}/{POSx|abc}/{POSB|abc}", "3/0/2"},
      {"{SCRIPTIZE:a[b}", "a"},
  });
}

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

TEST_F(ScriptTest, RandomChoicesStayInTheirRange) {
  struct TRandom {
    const char* Script;
    std::set<std::string> Allowed;
  };
  const TRandom rows[] = {
      {"{CHOICEポイント|ほか}", {"ポイント", "ほか"}},
      {"{CHOICEa||b}", {"a", "b", "{CHOICEa||b}"}},
      {"{RANDOMV:3}", {"0", "1", "2"}},
      {"{RANDOMB:50}", {"True", "False"}},
  };
  for (const TRandom& row : rows) {
    SCOPED_TRACE(row.Script);
    std::set<std::string> allowed;
    for (const std::string& a : row.Allowed) allowed.insert(Ansi(a));
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(allowed.count(Expand(row.Script)));
  }
}

// Hostile scripts end: the scan stops at its bounds and gives the work text
// as it stands, the rest of the text unexpanded, so nothing written is lost.
TEST_F(ScriptTest, HostileScriptsEndWithTheDocumentedOutcome) {
  const int depth = 100'000;
  EXPECT_EQ(ExpandBytes(std::string(depth, '{') + std::string(depth, '}')), "{{}}");
  EXPECT_EQ(ExpandBytes("a" + std::string(depth, '{') + "b"), "a");
  EXPECT_EQ(ExpandBytes("a" + std::string(depth, '}')), "");

  // A variable holding its own tag, made from the remnant of an empty read.
  EXPECT_EQ(Expand("{MEMO01:{MEMO01}}"), "{MEMO01:{MEMO01}}");
  EXPECT_EQ(Expand("a{MEMO01}b"), "a{MEMO01}b");

  // A bracketed script that reproduces itself through SCRIPTIZE:.
  Expand("{MEMO02:[SCRIPTIZE:[MEMO02]]}");
  EXPECT_EQ(Expand("x{SCRIPTIZE:{MEMO02}}y"), "x{SCRIPTIZE:{MEMO02}}y");

  // A variable that doubles on every round stops at the insertion bound;
  // the remnants of the rounds before it stay.
  Expand("{MEMO03:y}{MEMO04:[MEMO03+[MEMO03]][SCRIPTIZE:[MEMO04]]}");
  EXPECT_EQ(Expand("z{SCRIPTIZE:{MEMO04}}").substr(0, 23), "z{MEMO03+y}{MEMO03+yy}{");
  const std::string doubled = Expand("{MEMO03}");
  EXPECT_GT(doubled.size(), 1'000'000u);
  EXPECT_EQ(doubled.find_first_not_of('y'), std::string::npos);

  // Every tag written in the input runs, however many there are.
  std::string many;
  for (int i = 0; i < 300'000; ++i) many += "{COUNT05++}";
  EXPECT_EQ(ExpandBytes(many), many);
  EXPECT_EQ(Expand("{COUNT05}"), "300000");
}

// A large expansion that does not loop: 100,000 sums read three times pass
// the bound of evaluations; the sums after it and the text after them stay
// as written.
TEST_F(ScriptTest, TextAfterABoundStaysAsWritten) {
  std::string sums, bracketed;
  for (int i = 0; i < 100'000; ++i) {
    sums += "{+1|1}";
    bracketed += "[+1|1]";
  }
  Expand("{MEMO06:" + bracketed + "}");
  const std::string read = "{SCRIPTIZE:{MEMO06}}";
  const std::string out = Expand(read + read + read + "|end");
  // Six closing braces written allow 250,006 evaluations: three reads of two
  // tags each, then 250,000 sums.
  ASSERT_GE(out.size(), 250'000u);
  EXPECT_EQ(out.substr(0, 250'000), std::string(250'000, '2'));
  EXPECT_EQ(out.substr(250'000), sums.substr(0, 6 * 50'000) + "|end");
}

}  // namespace
