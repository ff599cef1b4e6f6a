// The date, time and user-profile tags, called directly with a tag built from
// its text, and through the expansion engine with a fixed clock.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Character/Script/CharacterState.h"
#include "Character/Script/ExpandScript.h"
#include "Character/Script/Tag.h"
#include "Utils/DateTime.h"
#include "Utils/TextUtils.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::U;
using test::Utf8;
using namespace tags;

// Instants are doubles counted in days, and a day has 1440 minutes.
constexpr double OneMinute = 1.0 / 1440;

// The fixture is built anew for each test, so changes to the clock or the state last only until
// that test ends.
class DateTagsTest : public ::testing::Test {
 protected:
  // 2004-03-07 (a Sunday) 09:05:02.
  double FNow = EncodeDateTime({2004, 3, 7, 9, 5, 2, 0});
  TCharacterState FState;

  // The value of one tag, or nullopt when the handler fails.
  std::optional<std::u16string> Evaluate(TTagHandler handler, const std::string& text) {
    std::u16string r = U(text);
    std::u16string n = NormalizeText(r);
    auto bar = n.find(u'|');
    int p = bar == std::u16string::npos ? 0 : static_cast<int>(bar) + 1;
    // The clock is read from FNow at each call, so a test moves time by assigning FNow before it
    // asks for a value.
    TTag tag{FState, r, n, static_cast<int>(n.size()), p, FNow};
    try {
      return handler(tag);
    } catch (...) {
      return std::nullopt;
    }
  }

  // The marker keeps a failed handler apart from one that succeeds with an empty text, as FULLNAME
  // does for an empty profile.
  std::string Value(TTagHandler handler, const std::string& text) {
    std::optional<std::u16string> value = Evaluate(handler, text);
    return value ? Utf8(*value) : "<failed>";
  }
};

// The combined formats pad with zeros, the single fields do not: March is "03" within DATE but "3"
// from MONTH.
TEST_F(DateTagsTest, FormatsTheExpansionInstant) {
  struct {
    TTagHandler Handler;
    const char* Text;
    const char* Expected;
  } cases[] = {
      {Date, "DATE", "2004/03/07"},
      {Time, "TIME", "09:05:02"},
      {Now, "NOW", "2004/03/07 09:05:02"},
      {Year, "YEAR", "2004"},
      {Month, "MONTH", "3"},
      {Day, "DAY", "7"},
      {Hour, "HOUR", "9"},
      {tags::Minute, "MINUTE", "5"},
      {Second, "SECOND", "2"},
      {Youbi, "YOUBI", "日曜"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Value(c.Handler, c.Text), c.Expected);
  }
}

TEST_F(DateTagsTest, YoubiFollowsTheWeekday) {
  const char* names[] = {"日曜", "月曜", "火曜", "水曜", "木曜", "金曜", "土曜"};
  for (int day = 0; day < 7; ++day) {
    SCOPED_TRACE(day);
    // The last millisecond of each day, from Sunday the 7th to Saturday the 13th, would show the
    // next weekday's name if the time of day were rounded up into the date.
    FNow = EncodeDateTime({2004, 3, 7 + day, 23, 59, 59, 999});
    EXPECT_EQ(Value(Youbi, "YOUBI"), names[day]);
  }
}

// Whole hours and days drop out: 65 minutes give 65 - 60 = 5, and a day and 3 minutes give 3. A
// quarter of a millisecond short of a minute rounds up to 1, a whole second short stays 0.
TEST_F(DateTagsTest, WorkShowsOnlyTheMinutesSinceLoading) {
  struct {
    double Elapsed;  // days
    const char* Expected;
  } cases[] = {
      {0, "0"},
      {65 * OneMinute, "5"},
      {59 * OneMinute, "59"},
      {60 * OneMinute, "0"},
      {1 + 3 * OneMinute, "3"},
      {OneMinute - 1.0 / 86'400'000 / 4, "1"},  // rounded to the millisecond first
      {OneMinute - 1.0 / 86'400, "0"},
      {-65 * OneMinute, "0"},  // clock set back behind the load time
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    // The load time is placed before the fixed clock by the elapsed span; a negative span puts it
    // in the future.
    FState.FLoadTime = FNow - c.Elapsed;
    EXPECT_EQ(Value(Work, "WORK"), c.Expected);
  }
}

TEST_F(DateTagsTest, UserProfile) {
  // An unset birthday is not a failure: it prints as a date, the day zero of OLE-style day counts.
  EXPECT_EQ(Value(Birthday, "BIRTHDAY"), "1899/12/30");
  EXPECT_EQ(Value(FullName, "FULLNAME"), "");
  EXPECT_EQ(Value(Sex, "SEX"), "False");

  // FULLNAME joins Myoji and Namae in that order with no separator, and SEX reports the Male flag
  // as True or False.
  FState.FUser.Myoji = U("山田");
  FState.FUser.Namae = U("太郎");
  FState.FUser.HandleName = U("taro");
  FState.FUser.NickName = U("たろう");
  FState.FUser.Male = true;
  FState.FUser.Birthday = EncodeDateTime({1980, 5, 4, 0, 0, 0, 0});
  struct {
    TTagHandler Handler;
    const char* Text;
    const char* Expected;
  } cases[] = {
      {Myoji, "MYOJI", "山田"},
      {Namae, "NAMAE", "太郎"},
      {FullName, "FULLNAME", "山田太郎"},
      {Hn, "HN", "taro"},
      {NickName, "NICKNAME", "たろう"},
      {Sex, "SEX", "True"},
      {Birthday, "BIRTHDAY", "1980/05/04"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Value(c.Handler, c.Text), c.Expected);
  }
}

TEST_F(DateTagsTest, ConversationState) {
  EXPECT_EQ(Value(Turn, "TURN"), "0");
  EXPECT_EQ(Value(Prev, "PREV"), "");

  FState.FTurn = 3;
  FState.FLastInput = U("こんにちは");
  FState.FPrevAnswer = U("HELLO");
  // The braces check that the handler returns the stored message as it stands, without expanding
  // it.
  FState.FOperateMessage = U("{NOTHINGSAID}");
  EXPECT_EQ(Value(Turn, "TURN"), "3");
  // PREV reads the last input, not the previous answer, which has its own tag below.
  EXPECT_EQ(Value(Prev, "PREV"), "こんにちは");
  EXPECT_EQ(Value(PrevAnswer, "PREVANSWER"), "HELLO");
  EXPECT_EQ(Value(OperateMessage, "OPERATEMESSAGE"), "{NOTHINGSAID}");
  EXPECT_EQ(Utf8(ExpandScript(FState, u"{TURN}")), "3");
}

}  // namespace
}  // namespace kiv
