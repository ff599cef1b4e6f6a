#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Character/Script/CharacterState.h"
#include "Character/Script/ExpandScript.h"
#include "Character/Script/Tag.h"
#include "Errors.h"
#include "script/ScriptFixture.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::U;
using test::Utf8;

class ConditionTagsTest : public test::ScriptFixture {};

// One expansion may spend only so much on matching; past the bound a LIKE
// fails rather than letting a script run for minutes.
TEST_F(ConditionTagsTest, LikeFailsOnceTheMatchingBoundIsSpent) {
  const std::u16string r = u"LIKEabc|b", n = r;  // text "abc", pattern "B"-free "b"
  int64_t work = 10;
  const TTag tag{State, r, n, static_cast<int>(n.size()), 8, 0.0, &work};
  EXPECT_EQ(tags::Like(tag), u"True");  // (3 + 1) x (1 + 1) = 8 of 10
  EXPECT_EQ(work, 2);
  EXPECT_THROW(tags::Like(tag), ETessalTagFailure);
  EXPECT_EQ(work, 2);

  // A script of huge comparisons still ends: the first is made, the second
  // fails and stays a remnant (with its inner tag expanded).
  const std::string memo = "{MEMO01:" + std::string(20000, 'a') + "}";
  const std::string patterns = std::string(8000, 'B');
  const std::u16string result =
      Expand(memo + "{LIKE{MEMO01}|" + patterns + "}" + "{LIKE{MEMO01}|" + patterns + "}");
  const std::u16string expected =
      U(memo + "False{LIKE" + std::string(20000, 'a') + "|" + patterns + "}");
  EXPECT_TRUE(result == expected) << "result of " << result.size() << " units";
  // A comparison that alone would pass the bound fails (a remnant here) and
  // later small ones still run.
  const std::string big = "{LIKE" + std::string(100'000, 'a') + "|" + std::string(5000, 'a') + "}";
  EXPECT_EQ(Utf8(Expand(big + "{LIKEabc|B}")), big + "True");
}

TEST_F(ConditionTagsTest, MemoReadsSetsAppendsAndClears) {
  struct TStep {
    const char* Input;
    const char* Output;
    const char* Variable;  // text variable 5 afterwards
  };
  const TStep steps[] = {
      {"{MEMO05:こんにちは}", "{MEMO05:こんにちは}", "こんにちは"},
      {"{MEMO05}", "こんにちは", "こんにちは"},
      {"{MEMO05+!}", "{MEMO05+!}", "こんにちは!"},
      {"{MEMO05C}", "{MEMO05C}", ""},
      {"{MEMO05}", "{MEMO05}", ""},
      {"{memo05:Ａb}", "{memo05:Ａb}", "Ａb"},
      {"{MEMO05CX}", "{MEMO05CX}", "Ａb"},
      {"{MEMO05?x}", "{MEMO05?x}", "Ａb"},
      {"{ＭＥＭＯ０５:z}", "{ＭＥＭＯ０５:z}", "z"},
      {"{MEMO05:{MEMO05}{MEMO05}}", "{MEMO05:zz}", "zz"},
      {"{MEMO05:a{x}}", "{MEMO05:a{x}}", "a{x}"},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Input);
    EXPECT_EQ(Utf8(Expand(step.Input)), step.Output);
    EXPECT_EQ(Utf8(State.TextVar[5]), step.Variable);
  }
}

TEST_F(ConditionTagsTest, BadVariableNumbersChangeNothing) {
  for (const char* input : {"{MEMO100}", "{MEMO-1:x}", "{MEMO7:x}", "{MEMO7}", "{MEMOab:x}",
                            "{COUNT-1:5}", "{COUNT#1}", "{FLAG-1!}", "{FLAGxx:TRUE}"}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(Utf8(Expand(input)), input);
    for (int i = 0; i < TCharacterState::VariableCount; ++i) {
      EXPECT_EQ(State.TextVar[i], u"");
      EXPECT_EQ(State.NumVar[i], 0);
      EXPECT_FALSE(State.FlagVar[i]);
    }
  }
}

TEST_F(ConditionTagsTest, CountReadsAndChangesNumbers) {
  struct TStep {
    const char* Input;
    const char* Output;
    double Variable;  // numeric variable 1 afterwards
  };
  const TStep steps[] = {
      {"{COUNT01}", "0", 0},
      {"{COUNT01++}", "{COUNT01++}", 1},
      {"{COUNT01}", "1", 1},
      {"{COUNT01:2.5}", "{COUNT01:2.5}", 2.5},
      {"{COUNT01}", "2.5", 2.5},
      {"{COUNT01+}", "{COUNT01+}", 2.5},
      {"{COUNT01:x}", "{COUNT01:x}", 2.5},
      {"{COUNT01--3}", "{COUNT01--3}", 5.5},
      {"{COUNT01--}", "{COUNT01--}", 4.5},
      {"{COUNT01+1e1}", "{COUNT01+1e1}", 14.5},
      {"{COUNT01-０.5}", "{COUNT01-０.5}", 14},
      {"{COUNT01*3}", "{COUNT01*3}", 14},
      {"{COUNT01:-1}{COUNT01}", "{COUNT01:-1}-1", -1},
      // Beyond the range of a double: fails, the variable keeps its value.
      {"{COUNT01:1e400}", "{COUNT01:1e400}", -1},
      {"{COUNT01:1.5e308}{COUNT01+1e308}", "{COUNT01:1.5e308}{COUNT01+1e308}", 1.5e308},
      {"{COUNT01}", "1.5E308", 1.5e308},
      {"{COUNT01:-1.5e308}{COUNT01-1e308}", "{COUNT01:-1.5e308}{COUNT01-1e308}", -1.5e308},
      {"{COUNT01:1e-400}", "{COUNT01:1e-400}", 0},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Input);
    EXPECT_EQ(Utf8(Expand(step.Input)), step.Output);
    EXPECT_EQ(State.NumVar[1], step.Variable);
  }
  Expand("{COUNT99:7}");
  EXPECT_EQ(State.NumVar[99], 7);
}

TEST_F(ConditionTagsTest, FlagReadsInvertsAndSets) {
  struct TStep {
    const char* Input;
    const char* Output;
    bool Variable;  // flag 1 afterwards
  };
  const TStep steps[] = {
      {"{FLAG01}", "False", false},
      {"{FLAG01!}", "{FLAG01!}", true},
      {"{FLAG01!}", "{FLAG01!}", false},
      {"{FLAG01:yes}", "{FLAG01:yes}", false},
      {"{FLAG01:true}", "{FLAG01:true}", true},
      {"{FLAG01}", "True", true},
      {"{FLAG01:TRUE!}", "{FLAG01:TRUE!}", true},
      {"{FLAG01:ＦＡＬＳＥ}", "{FLAG01:ＦＡＬＳＥ}", false},
      {"{FLAG01!whatever}", "{FLAG01!whatever}", true},
      {"{FLAG01?}", "{FLAG01?}", true},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Input);
    EXPECT_EQ(Utf8(Expand(step.Input)), step.Output);
    EXPECT_EQ(State.FlagVar[1], step.Variable);
  }
}

}  // namespace
}  // namespace kiv
