#include <gtest/gtest.h>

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

class ExpandScriptTest : public test::ScriptFixture {};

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
  const int rounds = MaxTagEvaluations / 2;
  EXPECT_EQ(State.NumVar[1], rounds);
  std::u16string expected;
  for (int i = 0; i <= rounds; ++i) expected += u"{COUNT01++}";
  EXPECT_EQ(result, expected + u"{MEMO02}");
}

TEST_F(ExpandScriptTest, TextAfterTheEvaluationBoundIsKeptUnexpanded) {
  std::u16string block;
  for (int i = 0; i < 100'000; ++i) block += u"{+1|1}";
  State.TextVar[1] = block;
  const std::u16string result = Expand(u"{MEMO01}{MEMO01}{MEMO01}|end{BR}");
  // Four closing braces written, so MaxTagEvaluations + 4 evaluations: the
  // three reads, then the sums until the bound; the rest stays as written.
  const size_t sums = MaxTagEvaluations + 4 - 3;
  ASSERT_EQ(sums, 250'001u);
  EXPECT_EQ(result.substr(0, sums), std::u16string(sums, u'2'));
  EXPECT_EQ(result.substr(sums), block.substr(6 * (sums - 200'000)) + u"|end{BR}");
}

TEST_F(ExpandScriptTest, EveryTagWrittenInTheInputIsEvaluated) {
  const int tags = MaxTagEvaluations + 10;
  std::u16string script;
  for (int i = 0; i < tags; ++i) script += u"{COUNT01++}";
  EXPECT_EQ(Expand(script), script);
  EXPECT_EQ(State.NumVar[1], tags);
}

TEST_F(ExpandScriptTest, ScriptizeLoopStops) {
  State.TextVar[1] = u"x[SCRIPTIZE:[MEMO01]]";
  const std::u16string result = Expand(u"{SCRIPTIZE:{MEMO01}}");
  // Each round reads MEMO01 and SCRIPTIZE: once and leaves one "x"; the
  // read of MEMO01 the bound refuses stays as written.
  const size_t rounds = (MaxTagEvaluations + 2) / 2;
  EXPECT_EQ(result, std::u16string(rounds, u'x') + u"{SCRIPTIZE:{MEMO01}}");
}

TEST_F(ExpandScriptTest, GrowingValueStopsAtTheInsertionBound) {
  State.TextVar[1] = std::u16string(1000, u'x') + u"{MEMO01}";
  const std::u16string result = Expand(u"{MEMO01}tail");
  // The read whose value would pass the bound stays as written.
  const size_t xs = MaxInsertedUnits / 1008 * 1000;
  EXPECT_EQ(result, std::u16string(xs, u'x') + u"{MEMO01}tail");

  // A doubling variable is bounded as well.
  State.TextVar[2] = u"y";
  State.TextVar[3] = u"{MEMO02+{MEMO02}}{MEMO03}";
  Expand(u"{MEMO03}");
  EXPECT_LE(State.TextVar[2].size(), 2 * MaxInsertedUnits);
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
