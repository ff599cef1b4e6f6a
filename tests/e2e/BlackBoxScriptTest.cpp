// TessalScript as a host sees it: scripts handed to ExpandTags of the built
// library on a character loaded from a temporary folder, the expanded text
// compared with what the script language promises. The library is a separate
// copy of the engine, so its clock and random generator cannot be fixed from
// here: date tags are checked by their format, by their agreement within one
// expansion and against the test's own clock around the call; random tags by
// "one of" sets and by what many draws must show.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Host.h"
#include "kiv.h"
#include "support/ProcessWatch.h"
#include "support/TestSupport.h"

namespace {

using kiv::test::Ansi;
using kiv::test::Reply;
using kiv::test::TempDir;

// Code page 932 bytes back to UTF-8 for comparison with readable literals.
// Bytes that do not decode, or do not encode back to themselves, show as a
// marker so that they can never equal an expected text.
std::string FromAnsi(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no CP932 converter>";
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  if (rc == static_cast<size_t>(-1) || Ansi(out) != bytes) return "<undecodable bytes>";
  return out;
}

std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

std::vector<std::string> Split(const std::string& text, char delimiter) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == delimiter)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// Whether text is prefix followed by unit repeated zero or more times
// (std::regex recurses per repetition, too deep for texts this long).
bool IsRepeat(const std::string& text, const std::string& prefix, const std::string& unit) {
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  if ((text.size() - prefix.size()) % unit.size() != 0) return false;
  for (size_t at = prefix.size(); at < text.size(); at += unit.size())
    if (text.compare(at, unit.size(), unit) != 0) return false;
  return true;
}

// Spreads draws of the random tags over several clock milliseconds, since
// the library reseeds its generator from the time of day before each draw.
void NextMillisecond() { std::this_thread::sleep_for(std::chrono::microseconds(1100)); }

// One script case: a setup script run first (its output ignored), then the
// script whose expansion is compared.
struct ScriptCase {
  const char* Setup;
  const char* Script;
  const char* Expected;
};

// A character with a little knowledge data, so that Think has answers to give
// and a control condition with an effect to run.
class BlackBoxScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Valid()) << dlerror();
    dir.WriteLines("tess.chr", {"version", "210", "name", "Tess", "folder", "", "data02", "ctl.txt",
                                "datab2", "b.txt", "datac2", "c.txt", "mood", "cheerful"});
    dir.WriteLines("ctl.txt", {"{COUNT09++},never"});
    dir.WriteLines("b.txt", {"hello,yes", "おはよう,おはようございます", "today,{DATE}"});
    dir.WriteLines("c.txt", {"ふうん"});
    id = Load();
    ASSERT_GT(id, 0);
  }
  void TearDown() override {
    for (int32_t loaded : extra) lib.UnloadCharacter(loaded);
    if (id > 0) lib.UnloadCharacter(id);
  }

  int32_t Load() { return lib.Load(kiv::test::Utf8(dir.File("tess.chr"))); }
  // A further character from the same file, released at the end of the test.
  int32_t Another() {
    int32_t other = Load();
    extra.push_back(other);
    return other;
  }

  // ExpandTags on the character, the result decoded to UTF-8.
  std::string Expand(const std::string& utf8, int32_t on = 0) {
    std::string bytes = Ansi(utf8);
    return FromAnsi(ExpandBytes(bytes, on == 0 ? id : on));
  }
  std::string ExpandBytes(const std::string& bytes, int32_t on) {
    Reply out = lib.Expand(on, bytes);
    if (!out.Text) return "<nil>";
    EXPECT_EQ(out.Size, static_cast<int32_t>(out.Text->size() + 1));
    return *out.Text;
  }
  std::string Think(const std::string& utf8, int32_t flags = KIV_ALL_DATA) {
    Reply out = lib.AskThink(id, Ansi(utf8), flags);
    if (!out.Text) return "<nil>";
    return FromAnsi(*out.Text);
  }
  bool Set(const std::string& utf8, int32_t on = 0) {
    return lib.Set(on == 0 ? id : on, Ansi(utf8)).Text.has_value();
  }

  // Each case on a character of its own, so that no case sees another's
  // variables.
  void RunCases(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
      SCOPED_TRACE(std::string("setup «") + c.Setup + "» script «" + c.Script + "»");
      int32_t fresh = Another();
      ASSERT_GT(fresh, 0);
      if (*c.Setup != '\0') Expand(c.Setup, fresh);
      EXPECT_EQ(Expand(c.Script, fresh), c.Expected);
      lib.UnloadCharacter(fresh);
      extra.pop_back();
    }
  }

  kiv::test::Library lib;
  TempDir dir;
  int32_t id = 0;
  std::vector<int32_t> extra;
};

// ---------------------------------------------------------------------------
// The expansion engine: scanning, remnants by depth, stray and open braces.

TEST_F(BlackBoxScript, ScanKeepsTextAndLeavesRemnantsByDepth) {
  RunCases({
      {"", "abc", "abc"},
      {"", "", ""},
      {"", "{}", "{}"},
      {"", "x{}y", "x{}y"},
      {"", "{ABC}", "{ABC}"},
      {"", "{これはコメント}", "{これはコメント}"},
      {"", "A{B{C}}D", "A{B{C}}D"},
      {"", "{A{B{C}}}", "{A{B}}"},
      {"", "{{{ABC}}}", "{{}}"},
      {"", "{A{B{C{D}}}}", "{A{B}}"},
      {"", "{EQ{MEMO01}|}", "False"},
      {"", "{IF{EQ{MEMO01}|}空|あり}", "空"},
      {"", "{+1|abc}", "{+1|abc}"},
      {"", "{A{B{+1|abc}}}", "{A{B}}"},
      {"", "{X{BR}}", "{X\r\n}"},
      {"", "{A{B{+1|2}}}", "{A{B3}}"},
      // Only the two ASCII braces are special outside a tag.
      {"", "｛DATE｝ [DATE] a|b:c", "｛DATE｝ [DATE] a|b:c"},
      {"", "{+1|1}{+2|2}{+3|3}", "246"},
      {"", "{A{B}{+1|2}}", "{A{B}3}"},
      {"", "{A{}}", "{A{}}"},
      {"", "{A{B{}}}", "{A{B}}"},
      {"", "{ABC}{+1|2}", "{ABC}3"},
      {"", "{EQa\r\nb|A\r\nB}", "True"},
      {"", "{IFTRUE{ABC}|x}", "{ABC}"},
      {"", "{IF{EQa|a}{IF{EQb|c}x|y}|z}", "y"},
      {"", "{AND{NOT:FALSE}|{EQa|A}}", "True"},
      // An inserted value is read on into the text after it: the brace it
      // opens is closed by the input.
      {"", "{SCRIPTIZE:[+1|}2}", "3"},
      {"", "{SCRIPTIZE:[MEMO09]}", "{MEMO09}"},
  });
}

TEST_F(BlackBoxScript, StrayClosingBraceEmptiesEverythingOpenBraceCutsTheRest) {
  RunCases({
      {"", "abc}def", ""},
      {"", "}", ""},
      {"", "{BR}}", ""},
      {"", "{{DATE}", ""},
      {"", "x{BR", "x"},
      {"", "x{BR}{y", "x\r\n"},
      {"", "ab{c{BR}d", "ab"},
      {"", "ab{c{+1|2}d{", "ab"},
      {"", "{", ""},
      {"", "{+1|2}{{{", "3"},
  });
}

TEST_F(BlackBoxScript, TagBeforeAStrayClosingBraceStillHasItsEffect) {
  EXPECT_EQ(Expand("MEMO03:q}rest"), "");
  EXPECT_EQ(Expand("{MEMO03}"), "q");
  // An unclosed tag is never evaluated.
  EXPECT_EQ(Expand("{MEMO04:q"), "");
  EXPECT_EQ(Expand("{MEMO04}"), "{MEMO04}");
}

TEST_F(BlackBoxScript, ValuesAreReadAgainAfterInsertion) {
  // Text variable 1 holds the remnant of variable 2, which is empty when it
  // is stored; reading 1 later reads 2 through the stored tag.
  EXPECT_EQ(Expand("{MEMO01:{MEMO02}}{MEMO02:hello}[{MEMO01}]"),
            "{MEMO01:{MEMO02}}{MEMO02:hello}[hello]");
  EXPECT_EQ(Expand("{SCRIPTIZE:[+1|2]}"), "3");
  EXPECT_EQ(Expand("{SCRIPTIZE:[ABC]}"), "{ABC}");
  // An inserted stray closing brace empties the whole result.
  EXPECT_EQ(Expand("p{SCRIPTIZE:x]}q"), "");
  // The user's utterance comes back through PREV as data: its braces are
  // full-width, so it is never read like a script.
  Think("{+1|2}");
  EXPECT_EQ(Expand("[{PREV}]"), "[｛+1|2｝]");
  Think("{BR}");
  EXPECT_EQ(Expand("[{PREV}]"), "[｛BR｝]");
}

TEST_F(BlackBoxScript, KeywordsAreChosenByTheirNormalisedText) {
  RunCases({
      // Case and width of a keyword do not matter; anything more does.
      {"", "{br}", "\r\n"},
      {"", "{ＢＲ}", "\r\n"},
      {"", "{Br}", "\r\n"},
      {"", "{BR }", "{BR }"},
      {"", "{ BR}", "{ BR}"},
      {"", "{BRR}", "{BRR}"},
      // MEMO is taken first whatever follows, so MEMORY is a broken variable.
      {"", "{MEMORY}", "{MEMORY}"},
      {"", "{MEMO1}", "{MEMO1}"},
      {"", "{COUNT1}", "{COUNT1}"},
      {"", "{FLAG1}", "{FLAG1}"},
      // MONTH, MINUTE and MYOJI only without a "|"; MAX, MIN, MID only with.
      {"", "{MONTH|}", "{MONTH|}"},
      {"", "{MAX3}", "{MAX3}"},
      {"", "{MID2}", "{MID2}"},
      {"", "{=3|3}", "{=3|3}"},
      {"", "{!3|3}", "{!3|3}"},
      {"", "{<>3|3}", "{<>3|3}"},
      {"", "{+1}", "{+1}"},
      {"", "{PI|}", "{PI|}"},
      {"", "{EXP:1|2}", "{EXP:1|2}"},
      {"", "{RANDOM:5}", "{RANDOM:5}"},
      {"", "{DATEDIFF}", "{DATEDIFF}"},
      {"", "{GHI}", "{GHI}"},
      {"", "{1+1}", "{1+1}"},
      // SQRT: is tried before SQR:, LENGTH: before the other L keywords.
      {"", "{SQRT:16}", "4"},
      {"", "{SQR:16}", "256"},
      {"", "{LENGTH:a|b}", "3"},
      // A full-width vertical line counts as the "|" of a keyword.
      {"", "{EQa｜A}", "True"},
      {"", "{+1｜2}", "3"},
  });
}

// ---------------------------------------------------------------------------
// Conditions, logic and comparisons.

TEST_F(BlackBoxScript, SelectionTakesTheBranchFromTheTagText) {
  RunCases({
      {"", "{IFTRUEa|b|c}", "a"},
      {"", "{IFFALSEa|b|c}", "b|c"},
      {"", "{IFTRUEＡｂ|c}", "Ａｂ"},
      {"", "{iftrueX|y}", "X"},
      {"", "{IFTRUEa｜b|c}", "a"},
      {"", "{IFFALSEa｜b}", "b"},
      {"", "{IF{FLAG01}はい|いいえ}", "いいえ"},
      {"{FLAG01:TRUE}", "{IF{FLAG01}はい|いいえ}", "はい"},
      {"{FLAG01:TRUE}", "{IF{FLAG01}|いいえ}", "{IFTrue|いいえ}"},
      {"", "{IF{FLAG01}はい|}", "{IFFalseはい|}"},
      {"", "{IF{MEMO01}はい|いいえ}", "{IF{MEMO01}はい|いいえ}"},
      {"", "{IFはい|いいえ}", "{IFはい|いいえ}"},
      {"", "{IFTRUEa}", "{IFTRUEa}"},
      {"", "{NOT:{FLAG01}}", "True"},
      {"{FLAG01:TRUE}", "{NOT:{FLAG01}}", "False"},
      {"", "{not:true}", "False"},
      {"", "{NOT:ＦＡＬＳＥ}", "True"},
      {"", "{NOT:yes}", "{NOT:yes}"},
      {"", "{ANDTRUEX|TRUE}", "True"},
      {"{FLAG01:TRUE}", "{AND{FLAG01}|{FLAG02}}", "False"},
      {"{FLAG02:TRUE}", "{OR{FLAG01}|{FLAG02}}", "True"},
      {"{FLAG02:TRUE}", "{XOR{FLAG01}|{FLAG02}}", "True"},
      {"{FLAG01:TRUE}{FLAG02:TRUE}", "{AND{FLAG01}|{FLAG02}}", "True"},
      {"", "{ANDtrue|ｔｒｕｅ}", "True"},
      {"", "{AND|TRUE}", "False"},
      {"", "{ORFALSE|TRUE}", "True"},
      {"", "{ORTRUE|x}", "True"},
      {"", "{ORFALSE|FALSE}", "False"},
      {"", "{XORTRUE|TRUE}", "False"},
      {"", "{XORTRUE|FALSE}", "True"},
      {"", "{XORFALSE|FALSE}", "False"},
  });
}

TEST_F(BlackBoxScript, BothBranchesRunBeforeTheSelection) {
  struct Case {
    const char* Setup;
    const char* Script;
    const char* Output;
    const char* Count;
  };
  const Case cases[] = {
      // The selected text holds the remnant of an effect tag, which runs
      // again when the value is read again.
      {"{FLAG01:TRUE}", "{IF{FLAG01}{COUNT01++}|}", "{COUNT01++}", "2"},
      {"", "{IF{FLAG01}{COUNT01++}|}", "{IFFalse{COUNT01++}|}", "1"},
      {"", "{IF{FLAG01}a|{COUNT01++}}", "{COUNT01++}", "2"},
      {"", "{IFTRUE{COUNT01++}|{COUNT01++}}", "{COUNT01++}", "3"},
      {"", "{CHOICE{COUNT01++}}", "{COUNT01++}", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    int32_t fresh = Another();
    Expand(c.Setup, fresh);
    EXPECT_EQ(Expand(c.Script, fresh), c.Output);
    EXPECT_EQ(Expand("{COUNT01}", fresh), c.Count);
  }
  for (const char* flag : {"{FLAG01:TRUE}", "{FLAG01:FALSE}"}) {
    SCOPED_TRACE(flag);
    int32_t fresh = Another();
    Expand(flag, fresh);
    Expand("{IF{FLAG01}{MEMO01:x}|y}", fresh);
    EXPECT_EQ(Expand("{MEMO01}", fresh), "x");
  }
}

TEST_F(BlackBoxScript, TextAndNumberComparisons) {
  RunCases({
      {"", "{EQabc|ＡＢＣ}", "True"},
      {"", "{EQa|b|c}", "False"},
      {"", "{EQb|c|B|C}", "False"},
      {"", "{EQx|x|}", "False"},
      {"", "{EQ |}", "False"},
      {"", "{EQ|}", "True"},
      {"", "{EQ　|  }", "False"},
      {"", "{EQ　| }", "True"},
      {"", "{EQあ|ア}", "False"},
      {"", "{eqA|a}", "True"},
      {"", "{NEa|b}", "True"},
      {"", "{NEa|Ａ}", "False"},
      {"", "{NE|}", "False"},
      {"", "{==1|1.0}", "True"},
      {"", "{==1|x}", "{==1|x}"},
      {"", "{==|1}", "{==|1}"},
      {"", "{== 1 |1}", "True"},
      {"", "{==1e3|1000}", "True"},
      {"", "{==１|1}", "True"},
      {"", "{!=1|2}", "True"},
      {"", "{!=2|2.0}", "False"},
      {"", "{>3|3}", "False"},
      {"", "{>４|3}", "True"},
      {"", "{>=3|3}", "True"},
      {"", "{>=2|3}", "False"},
      {"", "{<2|10}", "True"},
      {"", "{<-1|-2}", "False"},
      {"", "{<=-1|-1}", "True"},
      {"", "{<=0.5|.4}", "False"},
      {"", "{>1,000|1}", "{>1,000|1}"},
      {"{COUNT01:5}", "{>{COUNT01}|4}", "True"},
  });
}

TEST_F(BlackBoxScript, LikeSearchesWithDigitWildcards) {
  RunCases({
      {"", "{LIKE電話03-1234|##-}", "True"},
      {"", "{LIKE電話03-1234|###-}", "False"},
      {"", "{LIKEabc|x}", "False"},
      {"", "{LIKEabc|B}", "True"},
      {"", "{LIKEabc|^B}", "False"},
      {"", "{LIKEabc|^A}", "True"},
      {"", "{LIKEabc|C$}", "True"},
      {"", "{LIKEabc|X|C}", "True"},
      {"", "{LIKEabc|A.C}", "True"},
      {"", "{LIKEabc|A\\.C}", "False"},
      {"", "{LIKEa.c|A\\.C}", "True"},
      {"", "{LIKEaaab|A+B}", "True"},
      {"", "{LIKEabc|[X-Z]}", "False"},
      {"", "{LIKEabc|[^X-Z]}", "True"},
      {"", "{LIKE#1|\\#}", "True"},
      {"", "{LIKEabc|\\#}", "False"},
      {"", "{LIKEｘｙｚ|Y}", "True"},
      {"", "{LIKEこんにちは|にち}", "True"},
      {"", "{LIKEこんにちは|^に}", "False"},
      {"", "{LIKE|x}", "False"},
      // Ranges run over code page 932 codes.
      {"", "{LIKE語|[亜-熙]}", "True"},
      {"", "{LIKE話|[亜-腕]}", "True"},
      {"", "{LIKE愛|[一-龠]}", "False"},
      {"", "{LIKE愛|[^一-龠]}", "True"},
      {"", "{LIKE話|[話-腕]}", "True"},
      {"", "{LIKE話|[\\104237-\\114162]}", "True"},
      // A pattern the matcher cannot read is no match, not a failure.
      {"", "{LIKEabc|(}", "False"},
      {"", "{LIKEabc|[}", "False"},
  });
}

TEST_F(BlackBoxScript, IsSameDayComparesMonthAndDayOnly) {
  Set("user.birthday,2000/02/29");
  RunCases({
      {"", "{ISSAMED2000/01/05|2024/01/05}", "True"},
      {"", "{ISSAMED2000/01/05|2000/01/06}", "False"},
      {"", "{ISSAMED2000/01/05|2000/02/05}", "False"},
      {"", "{issamed2000/12/31 23:59:59|1999/12/31 00:00:00}", "True"},
      {"", "{ISSAMED２０００/01/05|1990/01/05}", "True"},
      {"", "{ISSAMEX2000/01/05|2024/01/05}", "{ISSAMEX2000/01/05|2024/01/05}"},
      {"", "{ISSAMEDabc|2000/01/01}", "{ISSAMEDabc|2000/01/01}"},
      {"", "{ISSAMED2000/01/01|}", "{ISSAMED2000/01/01|}"},
      {"", "{ISSAMED{DATE}|{NOW}}", "True"},
      {"", "{ISSAMED{BIRTHDAY}|1899/12/30}", "True"},
      {"", "{ISSAMED2000/01/05 10:00:00|2001/01/05 23:00:00}", "True"},
      {"", "{ISSAMED2000/01/05|2000/01/05|x}", "True"},
  });
  EXPECT_EQ(Expand("{ISSAMED{BIRTHDAY}|2024/02/29}"), "True");
  EXPECT_EQ(Expand("{ISSAMED{BIRTHDAY}|2024/03/01}"), "False");
}

// ---------------------------------------------------------------------------
// Variables.

TEST_F(BlackBoxScript, TextVariables) {
  RunCases({
      {"{MEMO05:こんにちは}", "{MEMO05}", "こんにちは"},
      {"{MEMO05:こんにちは}{MEMO05+!}", "{MEMO05}", "こんにちは!"},
      {"{MEMO05:こんにちは}{MEMO05C}", "{MEMO05}", "{MEMO05}"},
      {"{MEMO05:x}{MEMO05CX}", "{MEMO05}", "x"},
      {"{MEMO05:x}{MEMO05?y}", "{MEMO05}", "x"},
      {"{MEMO05+a}{MEMO05+b}", "{MEMO05}", "ab"},
      {"{MEMO05:AbＣ}", "{MEMO05}", "AbＣ"},
      {"{MEMO05:a|b:c}", "{MEMO05}", "a|b:c"},
      {"{MEMO05:{+1|2}}", "{MEMO05}", "3"},
      {"{MEMO05:{ABC}}", "{MEMO05}", "{ABC}"},
      {"{MEMO05:[BR]}", "{MEMO05}", "[BR]"},
      {"{MEMO05:x}{MEMO05:}", "{MEMO05}", "{MEMO05}"},
      {"{MEMO05：x}{MEMO05＋y}", "{MEMO05}", "xy"},
      {"{MEMO05:x}{MEMO05c}", "{MEMO05}", "{MEMO05}"},
      // Left to right: the inner read happens before the outer append.
      {"{MEMO05:a}{MEMO05+{MEMO05}}", "{MEMO05}", "aa"},
      {"{MEMO００:zero}{MEMO99:last}", "{MEMO00}{MEMO９９}", "zerolast"},
      {"{MEMO100}", "{MEMO10}", "{MEMO10}"},
      {"", "{MEMO100}", "{MEMO100}"},
      {"", "{MEMO-1}", "{MEMO-1}"},
      {"", "{MEMO7:x}", "{MEMO7:x}"},
      {"", "{MEMOab}", "{MEMOab}"},
      // Effect tags leave remnants at depth 1 and 2 and vanish below.
      {"", "{MEMO05:x}", "{MEMO05:x}"},
      {"", "{A{MEMO05:x}}", "{A{MEMO05:x}}"},
      {"", "{A{B{MEMO05:x}}}{MEMO05}", "{A{B}}x"},
  });
}

TEST_F(BlackBoxScript, NumericVariables) {
  RunCases({
      {"", "{COUNT01}", "0"},
      {"{COUNT01++}", "{COUNT01}", "1"},
      {"{COUNT01++}{COUNT01++}{COUNT01--}", "{COUNT01}", "1"},
      {"{COUNT01:2.5}", "{COUNT01}", "2.5"},
      {"{COUNT01:5}{COUNT01+}", "{COUNT01}", "5"},
      {"{COUNT01:5}{COUNT01-}", "{COUNT01}", "5"},
      {"{COUNT01:5}{COUNT01:}", "{COUNT01}", "5"},
      {"{COUNT01:5}{COUNT01:x}", "{COUNT01}", "5"},
      {"{COUNT01:5}{COUNT01--3}", "{COUNT01}", "8"},
      {"{COUNT01:5}{COUNT01+-3}", "{COUNT01}", "2"},
      {"{COUNT01:5}{COUNT01+2.5}", "{COUNT01}", "7.5"},
      {"{COUNT01:5}{COUNT01-7}", "{COUNT01}", "-2"},
      {"{COUNT01:5}{COUNT01*2}", "{COUNT01}", "5"},
      {"{COUNT01:1e3}", "{COUNT01}", "1000"},
      {"{COUNT01:０.５}", "{COUNT01}", "0.5"},
      {"{COUNT01: 7 }", "{COUNT01}", "7"},
      {"{COUNT01:0.1}{COUNT01+0.2}", "{COUNT01}", "0.3"},
      {"{COUNT01:1}{COUNT01+++}", "{COUNT01}", "1"},
      {"{COUNT01:5}{COUNT01--}", "{COUNT01}", "4"},
      {"{COUNT01:5}{COUNT01-+}", "{COUNT01}", "5"},
      {"{COUNT01：3}", "{COUNT01}", "3"},
      {"{COUNT01:5}{COUNT01:{COUNT01}0}", "{COUNT01}", "50"},
      {"{COUNT01:1e20}", "{COUNT01}", "1E20"},
      {"{COUNT01:-0.5}", "{COUNT01}", "-0.5"},
      {"{COUNT01:123456789.123456789}", "{COUNT01}", "123456789.123457"},
      {"{COUNT99:3}{COUNT00:4}", "{COUNT99}{COUNT00}", "34"},
      {"", "{COUNT01++}", "{COUNT01++}"},
      {"", "{COUNT01+}", "{COUNT01+}"},
      {"", "{COUNTab}", "{COUNTab}"},
      {"", "{COUNT01:2}{+{COUNT01}|1}", "{COUNT01:2}3"},
      {"", "{A{B{COUNT01:2}}}{COUNT01}", "{A{B}}2"},
  });
}

TEST_F(BlackBoxScript, Flags) {
  RunCases({
      {"", "{FLAG01}", "False"},
      {"{FLAG01!}", "{FLAG01}", "True"},
      {"{FLAG01!}{FLAG01!}", "{FLAG01}", "False"},
      {"{FLAG01!xyz}", "{FLAG01}", "True"},
      {"{FLAG01:true}", "{FLAG01}", "True"},
      {"{FLAG01:ＴＲＵＥ}", "{FLAG01}", "True"},
      {"{FLAG01:yes}", "{FLAG01}", "False"},
      {"{FLAG01:TRUEX}", "{FLAG01}", "False"},
      {"{FLAG01:TRUE}{FLAG01:FALSE}", "{FLAG01}", "False"},
      {"{FLAG01:TRUE}{FLAG01:no}", "{FLAG01}", "True"},
      {"{FLAG01:TRUE}{FLAG01?}", "{FLAG01}", "True"},
      {"{FLAG01:TRUE}{FLAG01:}", "{FLAG01}", "True"},
      {"{FLAG01：TRUE}", "{FLAG01}", "True"},
      {"{FLAG99:TRUE}", "{FLAG99}{FLAG98}", "TrueFalse"},
      {"", "{FLAG01!}", "{FLAG01!}"},
      {"", "{FLAGxx}", "{FLAGxx}"},
      {"", "{flag01}", "False"},
  });
}

TEST_F(BlackBoxScript, VariablesBelongToOneCharacterAndLastAcrossCalls) {
  int32_t other = Another();
  ASSERT_GT(other, 0);
  Expand("{MEMO01:mine}{COUNT01:7}{FLAG01:TRUE}");
  EXPECT_EQ(Expand("{MEMO01}|{COUNT01}|{FLAG01}"), "mine|7|True");
  EXPECT_EQ(Expand("{MEMO01}|{COUNT01}|{FLAG01}", other), "{MEMO01}|0|False");
}

TEST_F(BlackBoxScript, ControlConditionsChangeVariablesDuringThink) {
  // The control entry's condition counts up on every Think that asks it.
  Think("a");
  Think("b", KIV_DATA02);
  Think("c", KIV_DATAB2);
  EXPECT_EQ(Expand("{COUNT09}"), "2");
}

// ---------------------------------------------------------------------------
// Text and choice tags.

TEST_F(BlackBoxScript, TextTags) {
  RunCases({
      {"", "{BR}", "\r\n"},
      {"", "a{BR}b", "a\r\nb"},
      {"", "{LEFT2|あいう}", "あい"},
      {"", "{LEFT9|あいう}", "あいう"},
      {"", "{LEFT3|あいう}", "あいう"},
      {"", "{LEFT0|あいう}", "{LEFT0|あいう}"},
      {"", "{LEFT-1|あいう}", "{LEFT-1|あいう}"},
      {"", "{LEFT２|あいう}", "あい"},
      {"", "{LEFT2|ａｂｃ}", "ａｂ"},
      {"", "{LEFT2|a|b}", "a|"},
      {"", "{LEFTx|abc}", "{LEFTx|abc}"},
      {"", "{LEFT1.0|abc}", "{LEFT1.0|abc}"},
      {"", "{LEFT1|漢字}", "漢"},
      {"", "{LEFT2147483647|ab}", "ab"},
      {"", "{LEFT2147483648|ab}", "{LEFT2147483648|ab}"},
      {"", "{RIGHT1|ｱｲ}", "ｲ"},
      {"", "{RIGHT2|あいう}", "いう"},
      {"", "{RIGHT9|あいう}", "あいう"},
      {"", "{RIGHT-1|あいう}", "{RIGHT-1|あいう}"},
      {"", "{RIGHT2|a|bc}", "bc"},
      {"", "{RIGHT３|abcd}", "bcd"},
      {"", "{MID2|2|abcdef}", "bc"},
      {"", "{MID3|abcdef}", "cdef"},
      {"", "{MID0|2|abcdef}", "ab"},
      {"", "{MID-3|2|abcdef}", "ab"},
      {"", "{MID5|9|abcdef}", "ef"},
      {"", "{MID6|abcdef}", "f"},
      {"", "{MID7|abcdef}", "{MID7|abcdef}"},
      {"", "{MID2|-1|abcdef}", "{MID2|-1|abcdef}"},
      {"", "{MID2|0|abcdef}", "{MID2|0|abcdef}"},
      {"", "{MID1|2|ab|cd}", "ab"},
      {"", "{MID2|2|Ａｂｃ}", "ｂｃ"},
      {"", "{MID２|2|abcdef}", "{MID２|2|abcdef}"},
      {"", "{MID2|２|abcdef}", "{MID2|２|abcdef}"},
      {"", "{MIDx|abc}", "{MIDx|abc}"},
      {"", "{MID2|2147483647|abc}", "bc"},
      {"", "{MID2|2147483648|abc}", "{MID2|2147483648|abc}"},
      {"", "{MID2|1|漢字かな}", "字"},
      // A full-width line makes a "|" for the count of fields but is no
      // separator, so the start does not read.
      {"", "{MID2｜abcdef}", "{MID2｜abcdef}"},
      {"", "{LENGTH:あいう}", "3"},
      {"", "{LENGTH:}", "0"},
      {"", "{LENGTH:{BR}}", "2"},
      {"", "{length:ａｂ}", "2"},
      {"", "{LENGTH:漢字ｱｲｳ}", "5"},
      {"", "{POSc|abcabc}", "3"},
      {"", "{POSx|abc}", "0"},
      {"", "{POSB|abc}", "2"},
      {"", "{POS|abc}", "0"},
      {"", "{POSう|あいう}", "3"},
      {"", "{POSb|a|b}", "3"},
      {"", "{POSｃ|ABC}", "3"},
  });
}

TEST_F(BlackBoxScript, ScriptizeTurnsBracketsIntoTags) {
  EXPECT_EQ(Expand("{SCRIPTIZE:a[b}"), "a");
  EXPECT_EQ(Expand("{SCRIPTIZE:x[+2|3]y}"), "x5y");
  EXPECT_EQ(Expand("{SCRIPTIZE:}"), "{SCRIPTIZE:}");
  EXPECT_EQ(Expand("{SCRIPTIZE:plain}"), "plain");
  std::vector<std::string> parts = Split(Expand("{SCRIPTIZE:[DATE]}|{DATE}"), '|');
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], parts[1]);
  EXPECT_TRUE(std::regex_match(parts[0], std::regex(R"(\d{4}/\d{2}/\d{2})"))) << parts[0];

  // A script kept in a variable runs each time it is scriptized.
  EXPECT_EQ(Expand("{MEMO01:[COUNT01++]}{MEMO01}"), "{MEMO01:[COUNT01++]}[COUNT01++]");
  EXPECT_EQ(Expand("{SCRIPTIZE:{MEMO01}}"), "{COUNT01++}");
  EXPECT_EQ(Expand("{SCRIPTIZE:{MEMO01}}{SCRIPTIZE:{MEMO01}}"), "{COUNT01++}{COUNT01++}");
  EXPECT_EQ(Expand("{COUNT01}"), "3");
}

// What a user types reaches answers through PREV, OPERATEMESSAGE, the
// profile and variables, also across a reload; it never opens a tag there.
TEST_F(BlackBoxScript, UserTextIsShownNeverRun) {
  ASSERT_TRUE(Set("allowexecute,true"));
  Think("{FLAG07:TRUE}{COUNT01++}");
  EXPECT_EQ(Expand("{PREV}|{OPERATEMESSAGE}"),
            "｛FLAG07:TRUE｝｛COUNT01++｝|｛FLAG07:TRUE｝｛COUNT01++｝");
  EXPECT_EQ(Expand("{FLAG07}|{COUNT01}"), "False|0");
  {
    Reply operate = lib.Get(id, "operatemessage");
    ASSERT_TRUE(operate.Text);
    EXPECT_EQ(FromAnsi(*operate.Text), "｛FLAG07:TRUE｝｛COUNT01++｝");
  }
  Think("[FLAG07:TRUE]");
  EXPECT_EQ(Expand("{SCRIPTIZE:{PREV}}|{FLAG07}"), "［FLAG07:TRUE］|False");
  Think("{SHELL:readme.txt}{ENTRUSTtool.sh|}");
  EXPECT_EQ(Expand("{PREV}"), "｛SHELL:readme.txt｝｛ENTRUSTtool.sh|｝");
  EXPECT_EQ(Expand("{ENDENTRUST}"), "False");

  ASSERT_TRUE(Set("user.nickname,{FLAG07:TRUE}"));
  EXPECT_EQ(Expand("{NICKNAME}|{FLAG07}"), "｛FLAG07:TRUE｝|False");
  Reply nickname = lib.Get(id, Ansi("user.nickname"));
  ASSERT_TRUE(nickname.Text);
  EXPECT_EQ(FromAnsi(*nickname.Text), "｛FLAG07:TRUE｝");

  // Kept in a persisted slot and read after a reload.
  Think("{COUNT60++}");
  Expand("{MEMO52:{PREV}}");
  EXPECT_EQ(lib.UnloadCharacter(id), 0);
  id = Load();
  ASSERT_GT(id, 0);
  EXPECT_EQ(Expand("{MEMO52}|{MEMO52}|{COUNT60}"), "｛COUNT60++｝|｛COUNT60++｝|0");
}

// Typed braces still match as before: patterns and the repetition marker
// see the normalised utterance.
TEST_F(BlackBoxScript, TypedBracesMatchAndRepeatAsBefore) {
  dir.WriteLines("b.txt", {"{x},braces"});
  int32_t other = Another();
  ASSERT_GT(other, 0);
  Reply first = lib.AskThink(other, Ansi("{x}"), KIV_ALL_DATA);
  ASSERT_TRUE(first.Text);
  EXPECT_EQ(*first.Text, "braces");
  lib.AskThink(other, Ansi("{x}"), KIV_ALL_DATA);
  EXPECT_EQ(FromAnsi(ExpandBytes(Ansi("{OPERATEMESSAGE}"), other)), "｛X｝{REPEATED}");
  lib.AskThink(other, Ansi("｛x｝"), KIV_ALL_DATA);
  EXPECT_EQ(FromAnsi(ExpandBytes(Ansi("{OPERATEMESSAGE}"), other)), "｛X｝");
}

// ---------------------------------------------------------------------------
// External programs: a stand-in opener first on PATH, programs in the data
// folder.

class BlackBoxExecute : public BlackBoxScript {
 protected:
  void SetUp() override {
    BlackBoxScript::SetUp();
    ASSERT_TRUE(Set("allowexecute,true"));
    std::filesystem::create_directory(dir.Path() / "bin");
    setenv("PATH", ((dir.Path() / "bin").string() + ":" + oldPath).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    dir.WriteBytes("go", "");  // whatever still waits ends now
    BlackBoxScript::TearDown();
  }
  std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }
  // A program that records its pid in NAME.pid, then runs the body once the
  // file "go" exists.
  void WriteWaiting(const std::string& file, const std::string& name, const std::string& body) {
    dir.WriteBytes(file, "#!/bin/sh\necho $$ > '" + Path(name + ".tmp") + "'; mv '" +
                             Path(name + ".tmp") + "' '" + Path(name + ".pid") +
                             "'\nwhile [ ! -e '" + Path("go") + "' ]; do sleep 0.02; done\n" +
                             body + "\n");
    std::filesystem::permissions(dir.Path() / file, std::filesystem::perms::owner_all);
  }
  int PidOf(const std::string& name) const {
    EXPECT_TRUE(kiv::test::Eventually(
        [&] { return std::filesystem::exists(dir.Path() / (name + ".pid")); }));
    return std::atoi(dir.ReadBytes(name + ".pid").c_str());
  }

  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
};

// Without a desktop the opener runs the document's program in the
// foreground; SHELL: hands the document over and returns.
TEST_F(BlackBoxExecute, ShellReturnsOnceTheOpenerStarted) {
  WriteWaiting("bin/xdg-open", "opener", "exit 3");
  EXPECT_EQ(Expand("{SHELL:readme.txt}"), "True");
  const int pid = PidOf("opener");
  EXPECT_TRUE(kiv::test::Alive(pid)) << "SHELL: waited for the opener";
  dir.WriteBytes("go", "");
  EXPECT_TRUE(kiv::test::Eventually([&] { return kiv::test::Reaped(pid); })) << "left as a zombie";
}

// A program that creates its result file at its start and writes it at its
// end keeps its result from a RESULT asked in between.
TEST_F(BlackBoxExecute, ResultLeavesTheFileWhileTheProgramRuns) {
  WriteWaiting("late.sh", "late", "printf 'late\\r\\n' >&3");
  // The result file is opened before anything else.
  std::string script = dir.ReadBytes("late.sh");
  dir.WriteBytes("late.sh", "#!/bin/sh\nexec 3> \"$1\"\n" + script.substr(10));
  EXPECT_EQ(Expand("{ENTRUSTlate.sh|}"), "True");
  PidOf("late");
  EXPECT_EQ(Expand("{RESULT}"), "{RESULT}");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Result.txt"));
  dir.WriteBytes("go", "");
  EXPECT_TRUE(kiv::test::Eventually([&] { return Expand("{ENDENTRUST}") == "True"; }));
  EXPECT_EQ(Expand("{RESULT}"), "late");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Result.txt"));
}

TEST_F(BlackBoxScript, ChoiceAndRandomGiveOnlyTheirValues) {
  RunCases({
      {"", "{CHOICEa}", "a"},
      {"", "{CHOICE}", "{CHOICE}"},
      {"", "{CHOICEa｜b}", "a｜b"},
      {"", "{choiceX}", "X"},
      {"", "{RANDOMB:0}", "False"},
      {"", "{RANDOMB:-5}", "False"},
      {"", "{RANDOMB:100}", "True"},
      {"", "{RANDOMB:1000}", "True"},
      {"", "{RANDOMV:1}", "0"},
      {"", "{RANDOMV:0}", "0"},
      {"", "{randomv:1}", "0"},
      {"", "{RANDOMV:１}", "0"},
      {"", "{RANDOMX:5}", "{RANDOMX:5}"},
      {"", "{RANDOMV:x}", "{RANDOMV:x}"},
      {"", "{RANDOMV:}", "{RANDOMV:}"},
      {"", "{RANDOMV:1.5}", "{RANDOMV:1.5}"},
  });
  // Every alternative is expanded, effects included, before one is chosen.
  Expand("{CHOICE{MEMO01:x}a|b}");
  EXPECT_EQ(Expand("{MEMO01}"), "x");
}

TEST_F(BlackBoxScript, RandomTagsReachEveryValueAndNoOther) {
  struct Case {
    const char* Script;
    std::set<std::string> Values;
  };
  const Case cases[] = {
      {"{CHOICEポイント|ほか}", {"ポイント", "ほか"}},
      {"{CHOICEa||b}", {"a", "b", "{CHOICEa||b}"}},
      {"{CHOICEa|}", {"a", "{CHOICEa|}"}},
      {"{CHOICE{+1|1}|{BR}|z}", {"2", "\r\n", "z"}},
      {"{RANDOMV:3}", {"0", "1", "2"}},
      {"{RANDOMB:50}", {"True", "False"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    std::set<std::string> seen;
    for (int i = 0; i < 300 && seen.size() < c.Values.size(); ++i) {
      std::string value = Expand(c.Script);
      EXPECT_TRUE(c.Values.count(value) == 1) << "unexpected «" << value << "»";
      if (c.Values.count(value) == 0) break;
      seen.insert(value);
      NextMillisecond();
    }
    EXPECT_EQ(seen, c.Values);
  }
}

TEST_F(BlackBoxScript, ChoicesDrawnInOneMillisecondAgree) {
  // Each choice reseeds from the clock, so two choices of one short
  // expansion nearly always fall in the same millisecond and agree.
  int agree = 0;
  const int tries = 100;
  for (int i = 0; i < tries; ++i) {
    std::string pair = Expand("{CHOICEa|b}{CHOICEa|b}");
    ASSERT_TRUE(pair == "aa" || pair == "ab" || pair == "ba" || pair == "bb") << pair;
    if (pair[0] == pair[1]) ++agree;
    NextMillisecond();
  }
  EXPECT_GE(agree, tries * 9 / 10);
}

// ---------------------------------------------------------------------------
// Date, time and the user profile.

struct Stamp {
  int Year, Month, Day, Hour, Minute, Second;
};

std::optional<Stamp> ParseNow(const std::string& text) {
  std::smatch m;
  static const std::regex form(R"((\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2}))");
  if (!std::regex_match(text, m, form)) return std::nullopt;
  return Stamp{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]),
               std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])};
}

std::time_t LocalSeconds(const Stamp& s) {
  std::tm tm{};
  tm.tm_year = s.Year - 1900;
  tm.tm_mon = s.Month - 1;
  tm.tm_mday = s.Day;
  tm.tm_hour = s.Hour;
  tm.tm_min = s.Minute;
  tm.tm_sec = s.Second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST_F(BlackBoxScript, DateTagsShowOneInstantInTheirFormats) {
  std::time_t before = std::time(nullptr);
  std::string out = Expand(
      "{NOW}|{DATE} "
      "{TIME}|{YEAR}|{MONTH}|{DAY}|{HOUR}|{MINUTE}|{SECOND}|{YOUBI}|{date}|{ＴＩＭＥ}");
  std::time_t after = std::time(nullptr);
  std::vector<std::string> f = Split(out, '|');
  ASSERT_EQ(f.size(), 11u) << out;
  std::optional<Stamp> now = ParseNow(f[0]);
  ASSERT_TRUE(now.has_value()) << f[0];
  EXPECT_EQ(f[1], f[0]);
  EXPECT_EQ(f[9] + " " + f[10], f[0]);
  // Numbers without leading zeros.
  const int numbers[] = {now->Year, now->Month, now->Day, now->Hour, now->Minute, now->Second};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f[2 + i], std::to_string(numbers[i])) << i;
  // The instant lies between the test's clock readings around the call.
  std::time_t shown = LocalSeconds(*now);
  EXPECT_LE(before, shown);
  EXPECT_LE(shown, after);
  std::tm local{};
  localtime_r(&shown, &local);
  static const char* const weekdays[] = {"日曜", "月曜", "火曜", "水曜", "木曜", "金曜", "土曜"};
  EXPECT_EQ(f[8], weekdays[local.tm_wday]);
}

TEST_F(BlackBoxScript, DateTagsOfOneLongExpansionAgree) {
  // Thousands of tags between the two readings; the expansion reads the
  // clock once.
  std::string script = "{NOW}|{SECOND}" + Repeat("{+1|1}", 20000) + "|{SECOND}|{NOW}";
  std::vector<std::string> f = Split(Expand(script), '|');
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0], f[3]);
  EXPECT_EQ(f[1], f[2] + std::string(20000, '2'));
  std::vector<std::string> seconds = Split(Expand("{SECOND}|{SECOND}"), '|');
  ASSERT_EQ(seconds.size(), 2u);
  EXPECT_EQ(seconds[0], seconds[1]);
}

TEST_F(BlackBoxScript, DateTagsWithAnythingMoreAreRemnants) {
  RunCases({
      {"", "{DATE }", "{DATE }"},
      {"", "{NOWX}", "{NOWX}"},
      {"", "{YEAR:}", "{YEAR:}"},
      {"", "{TIME|}", "{TIME|}"},
  });
}

TEST_F(BlackBoxScript, DateDifferences) {
  RunCases({
      {"", "{DATEDIFFD2004/01/01|2004/01/31}", "30"},
      {"", "{DATEDIFFD2004/01/31|2004/01/01}", "-30"},
      {"", "{DATEDIFFH2004/01/01|2004/01/02 06:00:00}", "30"},
      {"", "{DATEDIFFS2004/01/01|2004/01/02}", "86400"},
      {"", "{DATEDIFFN2004/01/01|2004/01/02}", "1440"},
      {"", "{datediffd2004/01/01|2004/01/31}", "30"},
      {"", "{DATEDIFFD2004/02/28|2004/03/01}", "2"},
      {"", "{DATEDIFFD2003/02/28|2003/03/01}", "1"},
      {"", "{DATEDIFFD2004/01/01 12:00:00|2004/01/02}", "0"},
      {"", "{DATEDIFFD2004/01/02|2004/01/01 12:00:00}", "0"},
      {"", "{DATEDIFFN2004/01/01|2004/01/01 00:01:30}", "1"},
      {"", "{DATEDIFFH2004/01/02|2004/01/01 06:00:00}", "-18"},
      {"", "{DATEDIFFD2004/01/01 23:00:00|2004/01/02 01:00:00}", "0"},
      {"", "{DATEDIFFH2004/01/01 23:00:00|2004/01/02 01:00:00}", "2"},
      {"", "{DATEDIFFS1900/01/01|2000/01/01}", "3155673600"},
      {"", "{DATEDIFFD1899/12/30|2000/01/01}", "36526"},
      {"", "{DATEDIFFD２００４/０１/０１|2004/01/31}", "30"},
      {"", "{DATEDIFFD{BIRTHDAY}|1900/01/01}", "2"},
      {"", "{DATEDIFFD{DATE}|{DATE}}", "0"},
      {"", "{DATEDIFFX2004/01/01|2004/01/02}", "{DATEDIFFX2004/01/01|2004/01/02}"},
      {"", "{DATEDIFFD|2004/01/02}", "{DATEDIFFD|2004/01/02}"},
      {"", "{DATEDIFFD2004/01/02|}", "{DATEDIFFD2004/01/02|}"},
      {"", "{DATEDIFFDabc|2004/01/02}", "{DATEDIFFDabc|2004/01/02}"},
      {"", "{DATEDIFFD2004/13/01|2004/01/02}", "{DATEDIFFD2004/13/01|2004/01/02}"},
  });
}

TEST_F(BlackBoxScript, ProfileTags) {
  // Before the host sets anything: empty names are remnants, the birthday
  // is day zero of the date scale.
  EXPECT_EQ(Expand("{MYOJI}{NAMAE}{FULLNAME}{HN}{NICKNAME}"),
            "{MYOJI}{NAMAE}{FULLNAME}{HN}{NICKNAME}");
  EXPECT_EQ(Expand("{SEX}|{BIRTHDAY}"), "False|1899/12/30");

  ASSERT_TRUE(Set("user.myoji,山田"));
  ASSERT_TRUE(Set("user.namae,太郎"));
  ASSERT_TRUE(Set("user.handlename,taro"));
  ASSERT_TRUE(Set("user.nickname,たろ,ちゃん"));
  ASSERT_TRUE(Set("user.sex,true"));
  ASSERT_TRUE(Set("user.birthday,2000/01/01"));
  EXPECT_EQ(Expand("{MYOJI}|{NAMAE}|{FULLNAME}|{HN}|{NICKNAME}|{SEX}|{BIRTHDAY}"),
            "山田|太郎|山田太郎|taro|たろ,ちゃん|True|2000/01/01");
  EXPECT_EQ(Expand("{myoji}{ＮＡＭＡＥ}"), "山田太郎");
  // Only the family name set: FULLNAME is that name alone.
  ASSERT_TRUE(Set("user.namae,"));
  EXPECT_EQ(Expand("{FULLNAME}|{NAMAE}"), "山田|{NAMAE}");
  ASSERT_TRUE(Set("user.sex,false"));
  EXPECT_EQ(Expand("{SEX}"), "False");
  // The profile belongs to the character it was set on.
  EXPECT_EQ(Expand("{MYOJI}", Another()), "{MYOJI}");
  // A name is what a user typed: data, never script. Its braces are kept
  // full-width, so a tag in it is shown, not run.
  ASSERT_TRUE(Set("user.handlename,{+1|2}"));
  EXPECT_EQ(Expand("{HN}"), "｛+1|2｝");
}

TEST_F(BlackBoxScript, ConversationStateTags) {
  EXPECT_EQ(Expand("{TURN}|{PREV}|{PREVANSWER}|{OPERATEMESSAGE}|{WORK}"),
            "0|{PREV}|{PREVANSWER}|{OPERATEMESSAGE}|0");
  EXPECT_EQ(Think("hello"), "yes");
  EXPECT_EQ(Expand("{TURN}|{PREV}|{PREVANSWER}|{OPERATEMESSAGE}"), "1|hello|{PREVANSWER}|HELLO");
  EXPECT_EQ(Think("hello"), "yes");
  // The marker of a repeated utterance is itself a tag without a keyword.
  EXPECT_EQ(Expand("{TURN}|{PREV}|{PREVANSWER}|{OPERATEMESSAGE}"), "2|hello|YES|HELLO{REPEATED}");
  EXPECT_EQ(Think("おはよう", KIV_DATAB2), "おはようございます");
  EXPECT_EQ(Expand("{TURN}|{PREV}|{PREVANSWER}|{OPERATEMESSAGE}"),
            "3|おはよう|YES|{OPERATEMESSAGE}");
  EXPECT_EQ(Think(""), "ふうん");
  EXPECT_EQ(Expand("{TURN}|{PREV}|{PREVANSWER}|{OPERATEMESSAGE}"),
            "4|{PREV}|おはようございます|{NOTHINGSAID}");
  EXPECT_EQ(Think("Abc"), "ふうん");
  EXPECT_EQ(Expand("{prev}|{turn}|{Work}"), "Abc|5|0");
  // Expanding does not count as a turn.
  EXPECT_EQ(Expand("{TURN}"), "5");
  // Think hands its answer back with the tags in; ExpandTags fills them in.
  std::string answer = Think("today");
  EXPECT_EQ(answer, "{DATE}");
  std::vector<std::string> dates = Split(Expand(answer + "|{DATE}"), '|');
  ASSERT_EQ(dates.size(), 2u);
  EXPECT_EQ(dates[0], dates[1]);
}

// ---------------------------------------------------------------------------
// Arithmetic.

TEST_F(BlackBoxScript, ArithmeticOperators) {
  RunCases({
      {"", "{+1|2}", "3"},
      {"", "{-1|2}", "-1"},
      {"", "{*2.5|4}", "10"},
      {"", "{/1|3}", "0.333333333333333"},
      {"", "{/2|3}", "0.666666666666667"},
      {"", "{/10|4}", "2.5"},
      {"", "{+0.1|0.2}", "0.3"},
      {"", "{* 2 |3}", "6"},
      {"", "{--2|3}", "-5"},
      {"", "{-+2|3}", "-1"},
      {"", "{+１|２}", "3"},
      {"", "{+1e3|1}", "1001"},
      {"", "{+.5|5.}", "5.5"},
      {"", "{*-1|0}", "0"},
      {"", "{+1|abc}", "{+1|abc}"},
      {"", "{+1|2|3}", "{+1|2|3}"},
      {"", "{+|2}", "{+|2}"},
      {"", "{+0x10|1}", "{+0x10|1}"},
      {"", "{+1,5|1}", "{+1,5|1}"},
      {"", "{/1|0}", "{/1|0}"},
      {"", "{/0|0}", "{/0|0}"},
      {"", "{\\7|2}", "3"},
      {"", "{\\ 7|2}", "3"},
      {"", "{\\7 |2}", "{\\7 |2}"},
      {"", "{\\-7|2}", "-3"},
      {"", "{\\7.0|2}", "{\\7.0|2}"},
      {"", "{\\$10|2}", "8"},
      {"", "{\\0x1F|1}", "31"},
      {"", "{\\7|0}", "{\\7|0}"},
      {"", "{\\-2147483648|-1}", "{\\-2147483648|-1}"},
      {"", "{\\-2147483648|1}", "-2147483648"},
      {"", "{\\2147483648|1}", "{\\2147483648|1}"},
      {"", "{%7|3}", "1"},
      {"", "{%-7|3}", "-1"},
      {"", "{%7|-3}", "1"},
      {"", "{%-7|-3}", "-1"},
      {"", "{%7|0}", "{%7|0}"},
      {"", "{%2147483647|2}", "1"},
      {"", "{+{+1|2}|{*2|3}}", "9"},
      {"", "{+ 1 | 2 }", "3"},
      {"", "{\\7| 2}", "3"},
      {"", "{%7|2 }", "{%7|2 }"},
      {"", "{/-1|3}", "-0.333333333333333"},
      {"", "{==0.1|{+0.05|0.05}}", "True"},
      {"", "{<1e3|999}", "False"},
  });
}

TEST_F(BlackBoxScript, ArithmeticPowersAndLogarithms) {
  RunCases({
      {"", "{^2|10}", "1024"},
      {"", "{^2|0.5}", "1.4142135623731"},
      {"", "{^0|0}", "1"},
      {"", "{^0|2}", "0"},
      {"", "{^0|0.5}", "0"},
      {"", "{^0|-1}", "{^0|-1}"},
      {"", "{^-2|3}", "-8"},
      {"", "{^-2|-1}", "-0.5"},
      {"", "{^2|-2}", "0.25"},
      {"", "{^1.5|2}", "2.25"},
      {"", "{^4|0.5}", "2"},
      {"", "{^-8|0.5}", "{^-8|0.5}"},
      {"", "{^2|31}", "2147483648"},
      {"", "{^10|14}", "100000000000000"},
      {"", "{^10|15}", "1E15"},
      {"", "{^10|-5}", "1E-5"},
      {"", "{^-2|2}", "4"},
      {"", "{^-2|2.5}", "{^-2|2.5}"},
      {"", "{^1|2147483648}", "1"},
      {"", "{^0.5|2147483648}", "0"},
      {"", "{^2|2147483648}", "{^2|2147483648}"},
      {"", "{LOG2|3}", "1.58496250072116"},
      {"", "{LOG10|1e-5}", "-5"},
      {"", "{EXP:-1}", "0.367879441171442"},
      {"", "{SQRT:1e400}", "1E200"},
      {"", "{LOG2|8}", "3"},
      {"", "{LOG10|1000}", "3"},
      {"", "{LOG2|0.5}", "-1"},
      {"", "{LOG1|5}", "{LOG1|5}"},
      {"", "{LOG0|5}", "{LOG0|5}"},
      {"", "{LOG2|0}", "{LOG2|0}"},
      {"", "{LOG-2|8}", "{LOG-2|8}"},
      {"", "{LOG2|-8}", "{LOG2|-8}"},
      {"", "{EXP:0}", "1"},
      {"", "{EXP:1}", "2.71828182845905"},
      {"", "{EXP:20000}", "{EXP:20000}"},
      {"", "{SQRT:2}", "1.4142135623731"},
      {"", "{SQRT:１６}", "4"},
      {"", "{SQRT:0}", "0"},
      {"", "{SQRT:-1}", "{SQRT:-1}"},
      {"", "{SQR:3}", "9"},
      {"", "{SQR:-3}", "9"},
      {"", "{SQR:}", "{SQR:}"},
  });
  // Beyond the range of double but inside the extended format.
  std::string big = Expand("{EXP:1000}");
  EXPECT_TRUE(std::regex_match(big, std::regex(R"(1\.97\d*E434)"))) << big;
  EXPECT_EQ(Expand("{*1e200|1e200}"), "1E400");
}

TEST_F(BlackBoxScript, ArithmeticFunctionsAndRounding) {
  RunCases({
      {"", "{ABS:-2.5}", "2.5"},
      {"", "{ABS:3}", "3"},
      {"", "{ABS:x}", "{ABS:x}"},
      {"", "{PI}", "3.14159265358979"},
      {"", "{pi}", "3.14159265358979"},
      {"", "{SIN:0}", "0"},
      {"", "{COS:0}", "1"},
      {"", "{TAN:0}", "0"},
      {"", "{SIN:1}", "0.841470984807897"},
      {"", "{COS:1}", "0.54030230586814"},
      {"", "{TAN:1}", "1.5574077246549"},
      {"", "{ARCTAN:-1}", "-0.785398163397448"},
      {"", "{ABS:-0}", "0"},
      {"", "{SIN:x}", "{SIN:x}"},
      {"", "{ARCSIN:1}", "1.5707963267949"},
      {"", "{ARCSIN:0}", "0"},
      {"", "{ARCSIN:2}", "{ARCSIN:2}"},
      {"", "{ARCCOS:1}", "0"},
      {"", "{ARCCOS:-1}", "3.14159265358979"},
      {"", "{ARCCOS:-1.5}", "{ARCCOS:-1.5}"},
      {"", "{ARCTAN:1}", "0.785398163397448"},
      {"", "{ROUND:2.5}", "3"},
      {"", "{ROUND:-2.5}", "-3"},
      {"", "{ROUND:0.49}", "0"},
      {"", "{ROUND:0.5}", "1"},
      {"", "{ROUND:-0.5}", "-1"},
      {"", "{ROUND:1e30}", "{ROUND:1e30}"},
      {"", "{ROUND:-0.4}", "0"},
      {"", "{ROUND:9.2e18}", "9200000000000000000"},
      {"", "{TRUNC:1e-30}", "0"},
      {"", "{FLOOR:-0.5}", "-1"},
      {"", "{CEIL:-0.5}", "0"},
      {"", "{TRUNC:-2.7}", "-2"},
      {"", "{TRUNC:2.7}", "2"},
      {"", "{TRUNC:-9e18}", "-9000000000000000000"},
      {"", "{TRUNC:9.3e18}", "{TRUNC:9.3e18}"},
      {"", "{FLOOR:-2.5}", "-3"},
      {"", "{FLOOR:2.5}", "2"},
      {"", "{FLOOR:-2}", "-2"},
      {"", "{CEIL:2.1}", "3"},
      {"", "{CEIL:-2.1}", "-2"},
      {"", "{CEIL:2}", "2"},
      {"", "{MAX3|-5}", "3"},
      {"", "{MIN3|-5}", "-5"},
      {"", "{MAX1|1.0}", "1"},
      {"", "{MIN-0.5|0.5}", "-0.5"},
      {"", "{MAXa|1}", "{MAXa|1}"},
  });
}

TEST_F(BlackBoxScript, NumbersAreWrittenWithFifteenDigits) {
  RunCases({
      {"", "{/1|10000}", "0.0001"},
      {"", "{/1|1000}", "0.001"},
      {"", "{/1|100000}", "1E-5"},
      {"", "{*1.5|0.00001}", "1.5E-5"},
      {"", "{+999999999999999|0}", "999999999999999"},
      {"", "{+9999999999999999|0}", "1E16"},
      {"", "{+123456789012345678|0}", "1.23456789012346E17"},
      {"", "{-0|2.5}", "-2.5"},
      {"", "{+-2|0}", "-2"},
      {"", "{*-1|1e-20}", "-1E-20"},
      {"", "{+10|0}", "10"},
  });
}

// ---------------------------------------------------------------------------
// Hostile scripts: each must end, with the outcome the engine documents.

TEST_F(BlackBoxScript, DeepNestingEnds) {
  const size_t depth = 100000;
  EXPECT_EQ(Expand(std::string(depth, '{') + std::string(depth, '}')), "{{}}");
  EXPECT_EQ(Expand("ok" + std::string(depth, '{')), "ok");
  EXPECT_EQ(Expand("ok" + std::string(depth, '}')), "");
  EXPECT_EQ(Expand(Repeat("{A", 20000) + "{+1|2}" + std::string(20000, '}')), "{A{A}}");
}

TEST_F(BlackBoxScript, SelfReproducingValuesStop) {
  // Variable 1 holds its own tag; reading it stops at the bound with the
  // work text as it stands: the tag that kept reopening and the text after
  // it stay as written.
  EXPECT_EQ(Expand("{MEMO01:{MEMO01}}"), "{MEMO01:{MEMO01}}");
  EXPECT_EQ(Expand("x{MEMO01}y"), "x{MEMO01}y");
  // The same through a scriptized remnant.
  EXPECT_EQ(Expand("{MEMO02:[SCRIPTIZE:[MEMO02]]}"), "{MEMO02:[SCRIPTIZE:[MEMO02]]}");
  EXPECT_EQ(Expand("{MEMO02}"), "[SCRIPTIZE:[MEMO02]]");
  EXPECT_EQ(Expand("a{SCRIPTIZE:{MEMO02}}b"), "a{SCRIPTIZE:{MEMO02}}b");
  // A value that nests one level deeper on every reading keeps its open
  // braces and their closing ones.
  Expand("{MEMO06:[A[SCRIPTIZE:[MEMO06]]]}");
  const std::string nested = Expand("q{SCRIPTIZE:{MEMO06}}");
  const std::string core = "{SCRIPTIZE:{MEMO06}}";
  ASSERT_GT(nested.size(), 1 + core.size());
  const size_t levels = (nested.size() - 1 - core.size()) / 3;
  EXPECT_GT(levels, 1000u);
  EXPECT_EQ(nested, "q" + Repeat("{A", levels) + core + std::string(levels, '}'))
      << nested.substr(0, 40);
  // A value that doubles itself.
  Expand("{MEMO04:{MEMO04}{MEMO04}}");
  const std::string doubled = Expand("z{MEMO04}");
  EXPECT_TRUE(IsRepeat(doubled, "z", "{MEMO04}")) << doubled.substr(0, 40);
  EXPECT_GT(doubled.size(), 1000u);
  // A value that grows by one character on every reading.
  Expand("{MEMO05:a{MEMO05}}");
  std::string grown = Expand("x{MEMO05}y");
  ASSERT_GT(grown.size(), 1000u);
  EXPECT_EQ(grown.substr(grown.size() - 9), "{MEMO05}y");
  EXPECT_TRUE(IsRepeat(grown.substr(0, grown.size() - 9), "x", "a")) << grown.substr(0, 40);
  // The character stays usable afterwards, its effects kept.
  EXPECT_EQ(Expand("{+1|2}"), "3");
}

TEST_F(BlackBoxScript, CountingLoopStopsWithItsEffectsKept) {
  Expand("{MEMO01:[COUNT01++][SCRIPTIZE:[MEMO01]]}");
  EXPECT_EQ(Expand("{MEMO01}"), "[COUNT01++][SCRIPTIZE:[MEMO01]]");
  std::string out = Expand("{SCRIPTIZE:{MEMO01}}");
  int count = std::stoi(Expand("{COUNT01}"));
  EXPECT_GT(count, 1000);
  // One remnant per count, then the read the bound stopped, as written.
  EXPECT_EQ(out, Repeat("{COUNT01++}", static_cast<size_t>(count)) + "{SCRIPTIZE:{MEMO01}}")
      << out.substr(out.size() - 60);
}

TEST_F(BlackBoxScript, HugeRepeatsOfWrittenTagsAreAllEvaluated) {
  const size_t n = 300000;
  std::string out = Expand(Repeat("{+1|1}", n));
  EXPECT_EQ(out, std::string(n, '2'));
  Expand(Repeat("{COUNT01++}", n));
  EXPECT_EQ(Expand("{COUNT01}"), std::to_string(n));
}

TEST_F(BlackBoxScript, HugeInsertionsStopAtTheBound) {
  const std::string chunk(1000, 'w');
  Expand("{MEMO01:" + chunk + "}");
  std::string out = Expand(Repeat("{MEMO01}", 20000) + "END");
  // Ten million units inserted; the reads after them stay as written.
  EXPECT_EQ(out.size(), 10'000'000u + 10000 * 8 + 3);
  EXPECT_EQ(out, std::string(10'000'000, 'w') + Repeat("{MEMO01}", 10000) + "END");
}

TEST_F(BlackBoxScript, HugePatternMatchEnds) {
  std::string big = "{LIKE" + std::string(100000, 'a') + "|" + std::string(5000, 'a') + "}";
  std::string out = Expand(big + "{LIKEabc|B}");
  // The engine bounds the matching work of one expansion: a comparison that
  // would pass it fails (a remnant here) and later small ones still run.
  EXPECT_EQ(out, big + "True") << out.substr(0, 40);
}

}  // namespace
