/*
 * Checks the tags whose result hangs on stored state or on the clock: a scriptized variable that
 * changes a counter, and the choice and random tags. Draw expands one script under many fixed
 * clock readings and tallies the resulting texts; the tests then check which texts occur and
 * roughly how often. The last test holds the clock still and compares two draws within one
 * expansion.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Character/Script/CharacterState.h"
#include "Character/Script/ExpandScript.h"
#include "script/ScriptFixture.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::U;
using test::Utf8;

class TextTagsTest : public test::ScriptFixture {
 protected:
  // Counts the results of one script over clock readings 0..draws-1 ms.
  std::map<std::string, int> Draw(const std::string& script, int draws) {
    std::map<std::string, int> seen;
    for (int ms = 0; ms < draws; ++ms) {
      // Readings step by 7919 ms, so the third draw is at 15838 and the 3000th at 23749081, still
      // inside one day.
      test::FixedClock clock(45000, static_cast<uint32_t>(ms) * 7919u);
      ++seen[Utf8(Expand(script))];
    }
    return seen;
  }
};

TEST_F(TextTagsTest, ScriptizedVariableRunsOnEveryRead) {
  State.TextVar[1] = u"[COUNT01++]";
  for (int round = 1; round <= 3; ++round) {
    EXPECT_EQ(Expand("{SCRIPTIZE:{MEMO01}}"), u"{COUNT01++}");
    EXPECT_EQ(State.NumVar[1], round);
  }
}

TEST_F(TextTagsTest, ChoiceSplitsOnlyAtTheVerticalLine) {
  // In code page 932 the second byte of ポ is 7C, the code of "|", so a split on bytes would cut
  // ポイント apart.
  const auto seen = Draw("{CHOICEポイント|ほか|{BR}}", 3000);
  ASSERT_EQ(seen.size(), 3u);
  for (const char* alternative : {"ポイント", "ほか", "\r\n"}) {
    SCOPED_TRACE(alternative);
    EXPECT_GT(seen.at(alternative), 800);
  }
  const auto withEmpty = Draw("{CHOICEa||b}", 300);
  EXPECT_EQ(withEmpty.size(), 3u);
  // When the empty alternative is drawn the tag has no value, so its remnant is the third text.
  EXPECT_TRUE(withEmpty.count("{CHOICEa||b}"));
}

TEST_F(TextTagsTest, RandomNumbersFollowTheirRanges) {
  const auto booleans = Draw("{RANDOMB:30}", 3000);
  // 30 percent of 3000 draws is 900.
  EXPECT_NEAR(booleans.at("True"), 900, 150);
  EXPECT_NEAR(booleans.at("False"), 2100, 150);

  const auto dice = Draw("{RANDOMV:6}", 3000);
  ASSERT_EQ(dice.size(), 6u);
  for (const auto& [face, count] : dice) {
    SCOPED_TRACE(face);
    EXPECT_TRUE(face >= "0" && face <= "5");
    EXPECT_GT(count, 350);
  }

  const auto negative = Draw("{RANDOMV:-3}", 300);
  EXPECT_EQ(negative.size(), 3u);
  for (const char* value : {"0", "-1", "-2"}) EXPECT_TRUE(negative.count(value)) << value;
}

TEST_F(TextTagsTest, DrawsInOneMillisecondAgree) {
  for (uint32_t ms : {0u, 1u, 86'399'999u, 4242u}) {
    test::FixedClock clock(45000, ms);
    const std::u16string result = Expand("{CHOICEa|b|c|d}{CHOICEa|b|c|d}");
    ASSERT_EQ(result.size(), 2u);
    // Independent draws would still agree one time in four here, but only one time in 1000 for the
    // numbers below.
    EXPECT_EQ(result[0], result[1]);
    const std::u16string numbers = Expand("{RANDOMV:1000}/{RANDOMV:1000}");
    const size_t slash = numbers.find(u'/');
    EXPECT_EQ(numbers.substr(0, slash), numbers.substr(slash + 1));
  }
}

}  // namespace
}  // namespace kiv
