// The bundled sample character, samples/shiori, as a host meets it: a copy
// of its folder (so its variables file never lands in the source tree)
// loaded through the exports, a conversation whose answers are fixed where
// the character is deterministic, and a second loading that shows what it
// remembered. The clock cannot be fixed from outside the library, so no turn
// here depends on the time of day (tests/character/SampleGreetingTest.cpp
// covers the greetings by clock and calendar).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Host.h"
#include "kiv.h"
#include "platform/CodePage.h"
#include "support/TestSupport.h"

namespace {

using kiv::test::Ansi;
using kiv::test::Library;
using kiv::test::TempDir;
namespace fs = std::filesystem;

std::string Utf8Of(const std::string& ansi) {
  return kiv::test::Utf8(kiv::platform::AnsiToUnicode(ansi));
}

class SampleCharacter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Valid());
    fs::copy(fs::path(KIV_SOURCE_DIR) / "samples" / "shiori", dir.Path(),
             fs::copy_options::recursive);
    character = (dir.Path() / "shiori.chr").string();
  }
  void TearDown() override {
    if (id > 0) lib.UnloadCharacter(id);
  }

  void Load() {
    id = lib.Load(character);
    ASSERT_GT(id, 0) << "the sample does not load";
    ASSERT_TRUE(lib.Set(id, Ansi("user.nickname,ゲスト")).Text.has_value());
  }
  void Unload() {
    lib.UnloadCharacter(id);
    id = 0;
  }

  // Think with the given data sets, then ExpandTags of the answer, as the
  // demonstration host does; UTF-8 in and out. "" when Think gave nothing.
  std::string Say(const std::string& utterance, int32_t flags = KIV_ALL_DATA) {
    auto answer = lib.AskThink(id, Ansi(utterance), flags);
    if (!answer.Text || answer.Text->empty()) return "";
    auto expanded = lib.Expand(id, *answer.Text);
    return expanded.Text ? Utf8Of(*expanded.Text) : "";
  }
  std::string Value(const std::string& script) {
    auto expanded = lib.Expand(id, Ansi(script));
    return expanded.Text ? Utf8Of(*expanded.Text) : "(nil)";
  }

  Library lib;
  TempDir dir;
  std::string character;
  int32_t id = 0;
};

#define EXPECT_SAYS(utterance, part)                                                        \
  do {                                                                                      \
    std::string said_ = Say(utterance);                                                     \
    EXPECT_NE(said_.find(part), std::string::npos)                                          \
        << "said «" << (utterance) << "», answered «" << said_ << "», expected «" << (part) \
        << "» in it";                                                                       \
  } while (0)

TEST_F(SampleCharacter, RemembersNameVisitsRiddlesAndPromiseAcrossLoadings) {
  Load();
  EXPECT_SAYS("", "はじめてのお客さま");
  EXPECT_EQ(Value("{MEMO50}"), "ゲスト") << "the host's nickname until the user gives a name";
  EXPECT_SAYS("ゆうです", "ゆうさん、ですね");
  EXPECT_EQ(Value("{MEMO50}"), "ゆう");
  EXPECT_SAYS("ミステリ", "ミステリですね");
  EXPECT_EQ(Value("{MEMO51}"), "ミステリ");

  EXPECT_SAYS("12+30", "42です");
  std::string again = Say("12+30");
  EXPECT_FALSE(again.empty());
  EXPECT_EQ(again.find("42"), std::string::npos) << "a repeated utterance gets its own answer";
  EXPECT_SAYS("１２×３", "36です");
  EXPECT_SAYS("7÷0", "ゼロでは割れません");
  EXPECT_SAYS("7/2", "3.5くらい");

  // A riddle, a hint that keeps the riddle going, the right answer.
  std::string riddle = Say("なぞなぞ");
  ASSERT_NE(riddle.find("なーんだ"), std::string::npos) << riddle;
  const char* solution = riddle.find("パンはパンでも") != std::string::npos ? "フライパン"
                         : riddle.find("大水") != std::string::npos         ? "お風呂"
                                                                            : "イルカ";
  EXPECT_SAYS("ヒント", "ヒントです");
  EXPECT_SAYS(solution, "正解です");
  EXPECT_EQ(Value("{COUNT52}"), "1");

  // Asking for a riddle twice: the second request is no wrong answer to the
  // first riddle.
  EXPECT_NE(Say("なぞなぞ").find("なーんだ"), std::string::npos);
  std::string twice = Say("なぞなぞ");
  EXPECT_FALSE(twice.empty());
  EXPECT_EQ(twice.find("正解"), std::string::npos) << twice;
  EXPECT_EQ(Value("{COUNT52}"), "1");

  EXPECT_SAYS("呼び方を変えて", "何とお呼びすれば");
  EXPECT_SAYS("ゆきと呼んで", "ゆきさん");
  EXPECT_EQ(Value("{MEMO50}"), "ゆき");
  EXPECT_SAYS("何回目？", "今日で1回目");
  EXPECT_SAYS("さようなら", "来てくださいますか");
  EXPECT_SAYS("うん", "約束ですよ");
  EXPECT_EQ(Value("{FLAG50}"), "True");
  Unload();

  EXPECT_TRUE(fs::exists(dir.Path() / "data" / "shiori.tvs"));
  EXPECT_FALSE(fs::exists(fs::path(KIV_SOURCE_DIR) / "samples" / "shiori" / "data" / "shiori.tvs"))
      << "a variables file in the source tree";

  Load();
  std::string greeting = Say("");
  EXPECT_NE(greeting.find("約束どおり"), std::string::npos) << greeting;
  EXPECT_NE(greeting.find("ゆきさん"), std::string::npos) << greeting;
  EXPECT_EQ(Value("{COUNT50}"), "2");
  EXPECT_EQ(Value("{FLAG50}"), "False") << "a kept promise is cleared";
  EXPECT_EQ(Value("{MEMO51}"), "ミステリ");
  EXPECT_EQ(Value("{COUNT52}"), "1");
  EXPECT_SAYS("覚えてる？", "ミステリがお好きなことも");
}

// A follow-up takes one reply to the character's question and lets go: an
// off-topic reply is answered once, and the next utterance is answered on
// its own (a catch-all answer that repeated its question would hold every
// later utterance).
TEST_F(SampleCharacter, FollowUpsLetGo) {
  struct Case {
    const char* question;
    const char* expected;
    const char* reply;
  };
  const Case cases[] = {
      {"お茶", "紅茶とコーヒー", "ジュース"},
      {"おみくじ", "栞を一枚", "うーん"},
      {"なぞなぞ", "なーんだ", "ねこ"},
      {"呼び方を変えて", "何とお呼びすれば", "ゆう"},
      {"さようなら", "来てくださいますか", "えっと"},
  };
  Load();
  Say("");
  Say("ゆう");
  Say("ミステリ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    EXPECT_SAYS(c.question, c.expected);
    Say(c.reply);
    EXPECT_SAYS("こんにちは", "こんにちは");
  }
}

// Each data set answers on its own (Think with one flag bit), the enciphered
// file of data set B 2 included.
TEST_F(SampleCharacter, EveryDataSetAnswers) {
  Load();
  EXPECT_NE(Say("", 1 << 0).find("はじめてのお客さま"), std::string::npos);
  EXPECT_NE(Say("ゆう", 1 << 2).find("ゆうさん"), std::string::npos) << "data set A 1";
  EXPECT_NE(Say("常連", 1 << 1).find("常連さんまで、あと4回"), std::string::npos) << "control 2";
  EXPECT_NE(Say("呼び方を変えて", 1 << 5).find("何とお呼びすれば"), std::string::npos);
  EXPECT_NE(Say("ゆき", 1 << 3).find("ゆきさん"), std::string::npos) << "data set A 2";
  EXPECT_FALSE(Say("お話して", 1 << 4).empty()) << "data set B 1";
  EXPECT_NE(Say("おすすめは？", 1 << 5).find("読んでみますか"), std::string::npos)
      << "the enciphered books.dat";
  EXPECT_FALSE(Say("……", 1 << 6).empty()) << "data set C 1";
  EXPECT_FALSE(Say("…………", 1 << 7).empty()) << "data set C 2";
}

}  // namespace
