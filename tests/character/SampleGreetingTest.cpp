// The greetings of the bundled sample character (samples/shiori) on the first
// turn of a loading, under a fixed clock: first meeting, the user's birthday,
// a kept promise, every tenth visit, a long absence, the closed weekday and
// the time of day, in that order of priority. Each case works on its own copy
// of the sample; a returning user is made by a first loading and a script
// that sets the persisted variables.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "Character/Character.h"
#include "Utils/DateTime.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;
using test::U;
using test::Utf8;

const DataSetSelection kAll = DataSetSelection().set();

struct Greeting {
  const char* name;
  TDateParts now;        // 2026-12-15 is a Tuesday
  bool returning;        // loaded once before
  const char* setup;     // script run before the first loading ends
  TDateParts birthday;   // 1899-12-30: never set by the host
  const char* expected;  // part of the expanded greeting
  const char* visits;    // {COUNT50} after the greeting
};

// Failure messages name the case, not its bytes.
void PrintTo(const Greeting& g, std::ostream* os) { *os << g.name; }

constexpr TDateParts kUnset{};
constexpr TDateParts At(int month, int day, int hour) { return {2026, month, day, hour, 0, 0, 0}; }

const Greeting kGreetings[] = {
    {"FirstMeeting", At(12, 15, 14), false, "", kUnset, "はじめてのお客さま", "1"},
    {"Birthday", At(12, 15, 14), true, "", {2000, 12, 15}, "お誕生日おめでとう", "2"},
    {"UnsetBirthdayIsNoBirthday", At(12, 30, 14), true, "", kUnset, "定休日", "2"},
    {"KeptPromise", At(12, 15, 14), true, "{FLAG50:TRUE}", kUnset, "約束どおり", "2"},
    {"TenthVisit", At(12, 15, 14), true, "{COUNT50:9}", kUnset, "10回目のご来店", "10"},
    {"LongAbsence", At(12, 15, 14), true, "{MEMO52:2026/11/05}", kUnset, "40日ぶり", "2"},
    {"ClosedOnWednesday", At(12, 16, 14), true, "", kUnset, "水曜で、定休日", "2"},
    {"Night", At(12, 15, 3), true, "", kUnset, "夜更け", "2"},
    {"Morning", At(12, 15, 8), true, "", kUnset, "開店前", "2"},
    {"Afternoon", At(12, 15, 14), true, "", kUnset, "2回目のご来店ですね", "2"},
    {"Evening", At(12, 15, 18), true, "", kUnset, "閉店まであと少し", "2"},
    {"AfterClosing", At(12, 15, 20), true, "", kUnset, "もう閉店後", "2"},
};

class SampleGreeting : public ::testing::TestWithParam<Greeting> {
 protected:
  void SetUp() override {
    fs::copy(fs::path(KIV_SOURCE_DIR) / "samples" / "shiori", dir.Path(),
             fs::copy_options::recursive);
  }
  std::unique_ptr<TCharacter> Load() {
    return std::make_unique<TCharacter>(dir.File("shiori.chr"));
  }

  test::TempDir dir;
};

TEST_P(SampleGreeting, FirstTurnGreets) {
  const Greeting& g = GetParam();
  test::FixedClock clock(EncodeDateTime(g.now), 43'200'000);
  if (g.returning) {
    auto first = Load();
    first->ExpandScript(first->ThinkCore(u"", kAll));
    first->ExpandScript(U(g.setup));
  }
  auto shiori = Load();
  shiori->FUser.Birthday = EncodeDateTime(g.birthday);
  const std::string greeting = Utf8(shiori->ExpandScript(shiori->ThinkCore(u"", kAll)));
  EXPECT_NE(greeting.find(g.expected), std::string::npos) << greeting;
  EXPECT_EQ(Utf8(shiori->ExpandScript(u"{COUNT50}")), g.visits);
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleGreeting, ::testing::ValuesIn(kGreetings),
                         [](const auto& info) { return std::string(info.param.name); });

// Answers that depend on the clock and the calendar, on the second turn of a
// returning user's loading.
struct Talk {
  const char* name;
  TDateParts now;
  TDateParts birthday;
  const char* utterance;
  const char* expected;
};

const Talk kTalks[] = {
    {"LateGoodMorning", At(12, 15, 14), kUnset, "おはよう", "もうお昼過ぎですよ"},
    {"EarlyGoodEvening", At(12, 15, 9), kUnset, "こんばんは", "まだ午前中ですよ"},
    {"Date", At(12, 15, 14), kUnset, "今日は何日？", "今日は2026年12月15日、火曜日です"},
    {"TimeAfterClosing", At(12, 15, 20), kUnset, "いま何時？", "20時0分です。もう閉店時間を過ぎて"},
    {"DaysToChristmas", At(12, 15, 14), kUnset, "クリスマスまであと何日？", "あと10日ですね"},
    {"ChristmasDay", At(12, 25, 14), kUnset, "クリスマス！", "今日はクリスマスですね"},
    {"DaysToYearEnd", At(12, 15, 14), kUnset, "年末だね", "2026年も、あと16日ですね"},
    {"BirthdayLaterThisYear",
     At(12, 15, 14),
     {2000, 12, 20},
     "誕生日",
     "12月20日ですよね。あと5日です"},
    {"BirthdayNextYear", At(12, 15, 14), {2000, 3, 5}, "誕生日", "3月5日ですよね。あと80日です"},
    {"BirthdayToday", At(12, 15, 14), {2000, 12, 15}, "誕生日", "今日は"},
    {"BirthdayUnknown", At(12, 15, 14), kUnset, "誕生日", "まだ教えてもらっていません"},
    {"StampsLeft", At(12, 15, 14), kUnset, "何回目？",
     "今日で2回目のご来店です。スタンプは、あと8個"},
};

void PrintTo(const Talk& t, std::ostream* os) { *os << t.name; }

class SampleTalk : public ::testing::TestWithParam<Talk> {};

TEST_P(SampleTalk, Answers) {
  const Talk& t = GetParam();
  test::TempDir dir;
  fs::copy(fs::path(KIV_SOURCE_DIR) / "samples" / "shiori", dir.Path(),
           fs::copy_options::recursive);
  test::FixedClock clock(EncodeDateTime(t.now), 43'200'000);
  auto load = [&] { return std::make_unique<TCharacter>(dir.File("shiori.chr")); };
  {
    auto first = load();
    first->ExpandScript(first->ThinkCore(u"", kAll));
  }
  auto shiori = load();
  shiori->FUser.Birthday = EncodeDateTime(t.birthday);
  shiori->ExpandScript(shiori->ThinkCore(u"", kAll));
  const std::string answer = Utf8(shiori->ExpandScript(shiori->ThinkCore(U(t.utterance), kAll)));
  EXPECT_NE(answer.find(t.expected), std::string::npos) << answer;
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleTalk, ::testing::ValuesIn(kTalks),
                         [](const auto& info) { return std::string(info.param.name); });

// Every data set of the sample holds entries, and B 2 holds exactly its three
// listed files: the plain source of the enciphered one (outside the data
// folder) is not loaded besides it.
TEST(SampleCharacter, FillsEveryDataSetOnce) {
  test::TempDir dir;
  fs::copy(fs::path(KIV_SOURCE_DIR) / "samples" / "shiori", dir.Path(),
           fs::copy_options::recursive);
  TCharacter shiori(dir.File("shiori.chr"));
  for (const TTessalData* set : shiori.DataSets()) EXPECT_GT(set->Available(), 0);

  TTessalDataB listed(false, nullptr);
  for (const char* file : {"talk2.txt", "books.dat", "talk3.txt"}) {
    listed.LoadFromFile(dir.File(std::string("data/") + file));
  }
  EXPECT_EQ(shiori.DataSet(dsDataB2).Available(), listed.Available());
}

}  // namespace
}  // namespace kiv
