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

using test::TCase;

using test::U;
using test::Utf8;

class TextTagsTest : public test::ScriptFixture {
 protected:
  // Counts the results of one script over clock readings 0..draws-1 ms.
  std::map<std::string, int> Draw(const std::string& script, int draws) {
    std::map<std::string, int> seen;
    for (int ms = 0; ms < draws; ++ms) {
      test::FixedClock clock(45000, static_cast<uint32_t>(ms) * 7919u);
      ++seen[Utf8(Expand(script))];
    }
    return seen;
  }
};

TEST_F(TextTagsTest, FixedValues) {
  test::FixedClock clock(45000, 1234);
  ExpectTable({
      {"{BR}", "\r\n"},
      {"{br}", "\r\n"},
      {"{CHOICEa}", "a"},
      {"{CHOICE}", "{CHOICE}"},
      {"{RANDOMB:0}", "False"},
      {"{RANDOMB:-5}", "False"},
      {"{RANDOMB:100}", "True"},
      {"{RANDOMV:1}", "0"},
      {"{RANDOMV:0}", "0"},
      {"{RANDOMX:5}", "{RANDOMX:5}"},
      {"{RANDOM:5}", "{RANDOM:5}"},
      {"{RANDOMV:x}", "{RANDOMV:x}"},
      {"{randomb:１００}", "True"},
  });
}

TEST_F(TextTagsTest, PartsOfText) {
  ExpectTable({
      {"{LEFT2|あいう}", "あい"},
      {"{LEFT9|あいう}", "あいう"},
      {"{LEFT0|あいう}", "{LEFT0|あいう}"},
      {"{LEFT２|あいう}", "あい"},
      {"{LEFTx|あいう}", "{LEFTx|あいう}"},
      {"{LEFT2|a|bc}", "a|"},
      {"{RIGHT2|あいう}", "いう"},
      {"{RIGHT9|あいう}", "あいう"},
      {"{RIGHT-1|あいう}", "{RIGHT-1|あいう}"},
      {"{RIGHT1|Ａｂ}", "ｂ"},
      {"{MID2|2|abcdef}", "bc"},
      {"{MID3|abcdef}", "cdef"},
      {"{MID0|2|abcdef}", "ab"},
      {"{MID-5|2|abc}", "ab"},
      {"{MID2|9|abcdef}", "bcdef"},
      {"{MID1|2|ab|cd}", "ab"},
      {"{MID２|2|abcdef}", "{MID２|2|abcdef}"},
      {"{MID9|2|abc}", "{MID9|2|abc}"},
      {"{MID2|-1|abc}", "{MID2|-1|abc}"},
      {"{MID2|x|abc}", "{MID2|x|abc}"},
      {"{MID2｜abc}", "{MID2｜abc}"},
  });
}

TEST_F(TextTagsTest, LengthAndPosition) {
  ExpectTable({
      {"{LENGTH:あいう}", "3"},
      {"{LENGTH:}", "0"},
      {"{LENGTH:a|b}", "3"},
      {"{POSc|abcabc}", "3"},
      {"{POSx|abc}", "0"},
      {"{POSB|abc}", "2"},
      {"{POS|abc}", "0"},
      {"{POSb|a|b}", "3"},
      {"{POSaab|aaab}", "2"},
      {"{POSabab|abaabab}", "4"},
      {"{POSｃ|ABC}", "3"},
  });
}

TEST_F(TextTagsTest, ScriptizeMakesTagsThatAreExpanded) {
  ExpectTable({
      {"{SCRIPTIZE:[BR]}", "\r\n"},
      {"{SCRIPTIZE:a[b}", "a"},
      {"{SCRIPTIZE:x]y}", ""},
      {"{SCRIPTIZE:[x]}", "{x}"},
      {"{SCRIPTIZE:}", "{SCRIPTIZE:}"},
  });
  State.TextVar[1] = u"[COUNT01++]";
  for (int round = 1; round <= 3; ++round) {
    EXPECT_EQ(Expand("{SCRIPTIZE:{MEMO01}}"), u"{COUNT01++}");
    EXPECT_EQ(State.NumVar[1], round);
  }
}

TEST_F(TextTagsTest, ChoiceSplitsOnlyAtTheVerticalLine) {
  const auto seen = Draw("{CHOICEポイント|ほか|{BR}}", 3000);
  ASSERT_EQ(seen.size(), 3u);
  for (const char* alternative : {"ポイント", "ほか", "\r\n"}) {
    SCOPED_TRACE(alternative);
    EXPECT_GT(seen.at(alternative), 800);
  }
  const auto withEmpty = Draw("{CHOICEa||b}", 300);
  EXPECT_EQ(withEmpty.size(), 3u);
  EXPECT_TRUE(withEmpty.count("{CHOICEa||b}"));
}

TEST_F(TextTagsTest, RandomNumbersFollowTheirRanges) {
  const auto booleans = Draw("{RANDOMB:30}", 3000);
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
    EXPECT_EQ(result[0], result[1]);
    const std::u16string numbers = Expand("{RANDOMV:1000}/{RANDOMV:1000}");
    const size_t slash = numbers.find(u'/');
    EXPECT_EQ(numbers.substr(0, slash), numbers.substr(slash + 1));
  }
}

}  // namespace
}  // namespace kiv
