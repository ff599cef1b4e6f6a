// TessalScript as a host sees it, where the script meets what only a host
// has: characters loaded from a temporary folder, properties set through the
// exports, utterances handed to Think, and the library's own clock and random
// generator. The script cases of the tag families run through the exports in
// ScriptTableTest.cpp; this file keeps what those tables cannot state. The
// library is a separate copy of the engine, so its clock and random generator
// cannot be fixed from here: date tags are checked by their format, by their
// agreement within one expansion and against the test's own clock around the
// call; random tags by "one of" sets and by what many draws must show.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Host.h"
#include "kiv.h"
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

// Spreads draws of the random tags over several clock milliseconds, since
// the library reseeds its generator from the time of day before each draw.
void NextMillisecond() { std::this_thread::sleep_for(std::chrono::microseconds(1100)); }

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

  kiv::test::Library lib;
  TempDir dir;
  int32_t id = 0;
  std::vector<int32_t> extra;
};

// ---------------------------------------------------------------------------
// The variables of one character, across calls and during Think.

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
// What a user types.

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
  Think("{+1|2}");
  EXPECT_EQ(Expand("[{PREV}]"), "[｛+1|2｝]");
  Think("{BR}");
  EXPECT_EQ(Expand("[{PREV}]"), "[｛BR｝]");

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
// The library's random generator.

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
  // ISSAMED reads the birthday the host set by month and day.
  ASSERT_TRUE(Set("user.birthday,2000/02/29"));
  EXPECT_EQ(Expand("{ISSAMED{BIRTHDAY}|2024/02/29}"), "True");
  EXPECT_EQ(Expand("{ISSAMED{BIRTHDAY}|2024/03/01}"), "False");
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

}  // namespace
