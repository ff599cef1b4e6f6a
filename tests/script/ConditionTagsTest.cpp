// The condition and variable tags where a test looks into the character
// state: the matching bound of LIKE and variable numbers out of range. Their
// script cases are in the tables of tests/script/cases.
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

TEST_F(ConditionTagsTest, BadVariableNumbersChangeNothing) {
  for (const char* input : {"{MEMO100}", "{MEMO-1:x}", "{MEMO7:x}", "{MEMO7}", "{MEMOab:x}",
                            "{COUNT-1:5}", "{COUNT#1}", "{FLAG-1!}", "{FLAGxx:TRUE}"}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(Utf8(Expand(input)), input);
    for (int i = 0; i < TCharacterState::kVariableCount; ++i) {
      EXPECT_EQ(State.TextVar[i], u"");
      EXPECT_EQ(State.NumVar[i], 0);
      EXPECT_FALSE(State.FlagVar[i]);
    }
  }
}

}  // namespace
}  // namespace kiv
