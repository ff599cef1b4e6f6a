#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Character/Script/CharacterState.h"
#include "Character/Script/ExpandScript.h"
#include "Character/Script/KeywordTable.h"
#include "Character/Script/Tag.h"
#include "Errors.h"
#include "script/ScriptFixture.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::U;
using test::Utf8;

std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Whether text is prefix followed by unit repeated zero or more times.
bool IsRepeat(const std::string& text, const std::string& prefix, const std::string& unit) {
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  if ((text.size() - prefix.size()) % unit.size() != 0) return false;
  for (size_t at = prefix.size(); at < text.size(); at += unit.size())
    if (text.compare(at, unit.size(), unit) != 0) return false;
  return true;
}

class ExpandScriptTest : public test::ScriptFixture {
 protected:
  // The expansion of a script written in UTF-8, as UTF-8.
  std::string Run(const std::string& utf8) { return Utf8(Expand(utf8)); }
};

TEST_F(ExpandScriptTest, EveryTagOfOneExpansionSharesOneInstant) {
  test::FixedClock clock(45000.75, 0);
  EXPECT_EQ(Expand(u"{NOW}/{DATE} {TIME}"), u"2023/03/15 18:00:00/2023/03/15 18:00:00");
}

TEST_F(ExpandScriptTest, InsertedValuesAreReadAgain) {
  State.TextVar[1] = u"{BR}";
  EXPECT_EQ(Expand(u"[{MEMO01}]"), u"[\r\n]");
  State.TextVar[1] = u"{MEMO02}";
  State.TextVar[2] = u"deep";
  EXPECT_EQ(Expand(u"<{MEMO01}>"), u"<deep>");
}

// Hostile scripts end with the documented outcome: when a bound is reached
// the work text is given back as it stands, the unread rest unexpanded.
TEST_F(ExpandScriptTest, DeepNestingNeverRecurses) {
  const int depth = 100'000;
  EXPECT_EQ(Expand(std::u16string(depth, u'{') + std::u16string(depth, u'}')), u"{{}}");
  EXPECT_EQ(Expand(u"a" + std::u16string(depth, u'{')), u"a");
  EXPECT_EQ(Expand(u"a" + std::u16string(depth, u'}')), u"");
  EXPECT_EQ(Run(Repeat("{A", 20'000) + "{+1|2}" + std::string(20'000, '}')), "{A{A}}");
}

TEST_F(ExpandScriptTest, SelfReproducingVariableStopsAtTheEvaluationBound) {
  State.TextVar[1] = u"{MEMO01}";
  EXPECT_EQ(Expand(u"a{MEMO01}b"), u"a{MEMO01}b");
  // Open braces around the loop stay, and so does the text after them.
  EXPECT_EQ(Expand(u"x{IF{MEMO01}|y}z{BR}"), u"x{IF{MEMO01}|y}z{BR}");

  // Each round evaluates COUNT01++ (kept as a remnant) and MEMO02 again; the
  // round the bound cuts short stays as written.
  State.TextVar[2] = u"{COUNT01++}{MEMO02}";
  const std::u16string result = Expand(u"{MEMO02}");
  const int rounds = kMaxTagEvaluations / 2;
  EXPECT_EQ(State.NumVar[1], rounds);
  std::u16string expected;
  for (int i = 0; i <= rounds; ++i) expected += u"{COUNT01++}";
  EXPECT_EQ(result, expected + u"{MEMO02}");
}

// Values a script makes so that reading them reads them again: each read
// stops at a bound with the work text as it stands, and the character stays
// usable.
TEST_F(ExpandScriptTest, ValuesMadeToReproduceThemselvesStop) {
  // A variable holding its own tag, made from the remnant of an empty read.
  EXPECT_EQ(Run("{MEMO01:{MEMO01}}"), "{MEMO01:{MEMO01}}");
  EXPECT_EQ(Run("x{MEMO01}y"), "x{MEMO01}y");
  // The same through a scriptized remnant.
  EXPECT_EQ(Run("{MEMO02:[SCRIPTIZE:[MEMO02]]}"), "{MEMO02:[SCRIPTIZE:[MEMO02]]}");
  EXPECT_EQ(Run("{MEMO02}"), "[SCRIPTIZE:[MEMO02]]");
  EXPECT_EQ(Run("a{SCRIPTIZE:{MEMO02}}b"), "a{SCRIPTIZE:{MEMO02}}b");
  // A value that nests one level deeper on every reading keeps its open
  // braces and their closing ones.
  Run("{MEMO06:[A[SCRIPTIZE:[MEMO06]]]}");
  const std::string nested = Run("q{SCRIPTIZE:{MEMO06}}");
  const std::string core = "{SCRIPTIZE:{MEMO06}}";
  ASSERT_GT(nested.size(), 1 + core.size());
  const size_t levels = (nested.size() - 1 - core.size()) / 3;
  EXPECT_GT(levels, 1000u);
  EXPECT_EQ(nested, "q" + Repeat("{A", levels) + core + std::string(levels, '}'))
      << nested.substr(0, 40);
  // A value that doubles itself.
  Run("{MEMO04:{MEMO04}{MEMO04}}");
  const std::string doubled = Run("z{MEMO04}");
  EXPECT_TRUE(IsRepeat(doubled, "z", "{MEMO04}")) << doubled.substr(0, 40);
  EXPECT_GT(doubled.size(), 1000u);
  // A value that grows by one character on every reading.
  Run("{MEMO05:a{MEMO05}}");
  const std::string grown = Run("x{MEMO05}y");
  ASSERT_GT(grown.size(), 1000u);
  EXPECT_EQ(grown.substr(grown.size() - 9), "{MEMO05}y");
  EXPECT_TRUE(IsRepeat(grown.substr(0, grown.size() - 9), "x", "a")) << grown.substr(0, 40);
  EXPECT_EQ(Run("{+1|2}"), "3");
}

TEST_F(ExpandScriptTest, TextAfterTheEvaluationBoundIsKeptUnexpanded) {
  std::u16string block;
  for (int i = 0; i < 100'000; ++i) block += u"{+1|1}";
  State.TextVar[1] = block;
  const std::u16string result = Expand(u"{MEMO01}{MEMO01}{MEMO01}|end{BR}");
  // Four closing braces written, so kMaxTagEvaluations + 4 evaluations: the
  // three reads, then the sums until the bound; the rest stays as written.
  const size_t sums = kMaxTagEvaluations + 4 - 3;
  ASSERT_EQ(sums, 250'001u);
  EXPECT_EQ(result.substr(0, sums), std::u16string(sums, u'2'));
  EXPECT_EQ(result.substr(sums), block.substr(6 * (sums - 200'000)) + u"|end{BR}");
}

TEST_F(ExpandScriptTest, EveryTagWrittenInTheInputIsEvaluated) {
  const int tags = kMaxTagEvaluations + 10;
  std::u16string script;
  for (int i = 0; i < tags; ++i) script += u"{COUNT01++}";
  EXPECT_EQ(Expand(script), script);
  EXPECT_EQ(State.NumVar[1], tags);
  const size_t sums = 300'000;
  EXPECT_EQ(Run(Repeat("{+1|1}", sums)), std::string(sums, '2'));
}

TEST_F(ExpandScriptTest, ScriptizeLoopStops) {
  State.TextVar[1] = u"x[SCRIPTIZE:[MEMO01]]";
  const std::u16string result = Expand(u"{SCRIPTIZE:{MEMO01}}");
  // Each round reads MEMO01 and SCRIPTIZE: once and leaves one "x"; the
  // read of MEMO01 the bound refuses stays as written.
  const size_t rounds = (kMaxTagEvaluations + 2) / 2;
  EXPECT_EQ(result, std::u16string(rounds, u'x') + u"{SCRIPTIZE:{MEMO01}}");

  // A loop that counts: one remnant per count, then the read the bound
  // stopped, as written; the counts stay.
  Run("{MEMO02:[COUNT02++][SCRIPTIZE:[MEMO02]]}");
  EXPECT_EQ(Run("{MEMO02}"), "[COUNT02++][SCRIPTIZE:[MEMO02]]");
  const std::string counted = Run("{SCRIPTIZE:{MEMO02}}");
  const int count = static_cast<int>(State.NumVar[2]);
  EXPECT_GT(count, 1000);
  EXPECT_EQ(counted, Repeat("{COUNT02++}", static_cast<size_t>(count)) + "{SCRIPTIZE:{MEMO02}}")
      << counted.substr(counted.size() - 60);
}

TEST_F(ExpandScriptTest, GrowingValueStopsAtTheInsertionBound) {
  State.TextVar[1] = std::u16string(1000, u'x') + u"{MEMO01}";
  const std::u16string result = Expand(u"{MEMO01}tail");
  // The read whose value would pass the bound stays as written.
  const size_t xs = kMaxInsertedUnits / 1008 * 1000;
  EXPECT_EQ(result, std::u16string(xs, u'x') + u"{MEMO01}tail");

  // A doubling variable is bounded as well.
  State.TextVar[2] = u"y";
  State.TextVar[3] = u"{MEMO02+{MEMO02}}{MEMO03}";
  Expand(u"{MEMO03}");
  EXPECT_LE(State.TextVar[2].size(), 2 * kMaxInsertedUnits);

  // Many reads of a fixed value: the reads after the bound stay as written.
  State.TextVar[4] = std::u16string(1000, u'w');
  const size_t passed = kMaxInsertedUnits / 1000;
  const std::string out = Run(Repeat("{MEMO04}", 2 * passed) + "END");
  EXPECT_EQ(out, std::string(kMaxInsertedUnits, 'w') + Repeat("{MEMO04}", passed) + "END");
}

TEST_F(ExpandScriptTest, DoublingValueThroughScriptizeStopsAtTheInsertionBound) {
  // The remnants of the rounds before the bound stay.
  Run("{MEMO03:y}{MEMO04:[MEMO03+[MEMO03]][SCRIPTIZE:[MEMO04]]}");
  EXPECT_EQ(Run("z{SCRIPTIZE:{MEMO04}}").substr(0, 23), "z{MEMO03+y}{MEMO03+yy}{");
  EXPECT_GT(State.TextVar[3].size(), 1'000'000u);
  EXPECT_EQ(State.TextVar[3].find_first_not_of(u'y'), std::u16string::npos);
}

// A RESULT the expansion cannot insert leaves the tag as written, and its file
// for a later reading; one that just fits is read and the file deleted.
TEST_F(ExpandScriptTest, ResultTooLongToInsertStays) {
  test::TempDir dir;
  State.FDataFolder = U(dir.Path().string() + "/");
  dir.WriteBytes("Result.txt", std::string(kMaxInsertedUnits + 1, 'a') + "\r\nline 2\r\n");
  EXPECT_EQ(Run("{RESULT}"), "{RESULT}");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Result.txt"));

  dir.WriteBytes("Result.txt", std::string(kMaxInsertedUnits, 'a') + "\r\n");
  EXPECT_EQ(Run("{RESULT}").size(), kMaxInsertedUnits);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Result.txt"));
}

// The table decides by the first character, in row order, and the first
// keyword taken keeps the tag even when its handler finds it unusable.
TEST(KeywordTableTest, SelectsTheFirstKeywordTaken) {
  struct TSelection {
    const char16_t* N;
    TTagHandler Expected;
  };
  using namespace tags;
  const TSelection cases[] = {
      {u"MEMORY", Memo},
      {u"MEMO7", nullptr},
      {u"MONTH", Month},
      {u"MINUTE", Minute},
      {u"MYOJI", Myoji},
      {u"MONTH|", nullptr},
      {u"MAX1|2", Max},
      {u"MIN1|2", Min},
      {u"MID1|2", Mid},
      {u"<=1|2", LessEqual},
      {u"<1|2", Less},
      {u"<1", nullptr},
      {u"==1|1", EqualNumber},
      {u"=1|1", nullptr},
      {u">=1|2", GreaterEqual},
      {u">1|2", Greater},
      {u"!=1|2", NotEqualNumber},
      {u"!1|2", nullptr},
      {u"RANDOMV:5", Random},
      {u"RANDOM:5", nullptr},
      {u"RIGHT1|a", Right},
      {u"COUNT01", Count},
      {u"COUNT1", nullptr},
      {u"CHOICE", Choice},
      {u"DATE", Date},
      {u"DATEDIFF", nullptr},
      {u"DATEDIFF|", DateDiff},
      {u"ISSAME|", nullptr},
      {u"ISSAMEX1|2", IsSameD},
      {u"IFTRUEa", nullptr},
      {u"IFTRUEa|b", IfTrue},
      {u"IFFALSE|b", IfFalse},
      {u"NOT:TRUE", NotTrue},
      {u"NOT:FALSE", NotFalse},
      {u"NOT:YES", nullptr},
      {u"NEA|B", Ne},
      {u"NOW", Now},
      {u"ANDA|B", And},
      {u"ALLOWEXECUTE", AllowExecute},
      {u"ABS:1", Abs},
      {u"BR", Br},
      {u"BRX", nullptr},
      {u"ENTRUSTX|Y", Entrust},
      {u"ENDENTRUST", EndEntrust},
      {u"EQA|B", Eq},
      {u"FLAG01", Flag},
      {u"FLOOR:1", Floor},
      {u"SQRT:4", Sqrt},
      {u"SQR:4", Sqr},
      {u"SCRIPTIZE:X", Scriptize},
      {u"SHELL:X", Shell},
      {u"\\1|2", IntDivide},
      {u"^1|2", Power},
      {u"%1|2", Remainder},
      {u"XORA|B", Xor},
      {u"ORA|B", Or},
      {u"LENGTH:", Length},
      {u"LEFT1|A", Left},
      {u"LIKEA|B", Like},
      {u"LOG1|2", Log},
      {u"POSA|B", Pos},
      {u"PI", Pi},
      {u"PREVANSWER", PrevAnswer},
      {u"Q", nullptr},
      {u"\u3042", nullptr},
      {u"%1", nullptr},
  };
  TCharacterState state;
  for (const TSelection& c : cases) {
    const std::u16string n = c.N;
    SCOPED_TRACE(Utf8(n));
    const size_t bar = n.find(u'|');
    const int p = bar == std::u16string::npos ? 0 : static_cast<int>(bar) + 1;
    const TTag tag{state, n, n, static_cast<int>(n.size()), p, 0};
    EXPECT_EQ(SelectKeyword(tag), c.Expected);
  }
}

// Whatever makes a tag fail, its handler leaves with the one failure type,
// so a failing script is told apart from a fault of the engine; the
// expansion gives such a tag the empty value.
TEST(KeywordTableTest, EveryTagFailureIsOneType) {
  const std::vector<std::u16string> failing = {
      u"/1|0",        // division by zero
      u"+X|1",        // an operand that does not read
      u"SQRT:-1",     // no real result
      u"MEMO-1",      // variable number out of range
      u">X|1",        // a comparison operand that does not read
      u"FLOOR:1E20",  // beyond 32 bits
  };
  TCharacterState state;
  for (const std::u16string& n : failing) {
    SCOPED_TRACE(Utf8(n));
    const size_t bar = n.find(u'|');
    const int p = bar == std::u16string::npos ? 0 : static_cast<int>(bar) + 1;
    const TTag tag{state, n, n, static_cast<int>(n.size()), p, 0};
    const TTagHandler handler = SelectKeyword(tag);
    ASSERT_NE(handler, nullptr);
    EXPECT_THROW(RunTag(handler, tag), ETessalTagFailure);
  }
}

TEST(KeywordTableTest, HasThirtyFirstCharactersWithAdjacentRows) {
  std::set<char16_t> seen;
  char16_t previous = 0;
  for (const TKeyword& row : KeywordTable()) {
    EXPECT_EQ(row.First, row.Name[0]);
    EXPECT_NE(row.Handler, nullptr);
    if (row.First != previous) {
      EXPECT_TRUE(seen.insert(row.First).second) << Utf8(std::u16string(row.Name));
    }
    previous = row.First;
  }
  EXPECT_EQ(seen.size(), 30u);
  EXPECT_EQ(KeywordTable().size(), 82u);
}

TEST(SubTest, CutsByClampedOneBasedPositions) {
  const std::u16string s = u"abcdef";
  EXPECT_EQ(Sub(s, 2, 4), u"bcd");
  EXPECT_EQ(Sub(s, 0, 2), u"ab");
  EXPECT_EQ(Sub(s, 5, 99), u"ef");
  EXPECT_EQ(Sub(s, 4, 3), u"");
  EXPECT_EQ(Sub(s, 7, 9), u"");
  EXPECT_EQ(From(s, 3), u"cdef");
  EXPECT_EQ(From(s, 7), u"");
}

}  // namespace
}  // namespace kiv
