// Answering: priority groups, once-only sets, the draw, the match rules of
// the pattern kinds, the last-answer condition of kind A and the order in
// which control conditions run.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

#include "Data/TessalData0.h"
#include "Data/TessalDataA.h"
#include "Data/TessalDataB.h"
#include "Data/TessalDataC.h"
#include "DataTestSupport.h"
#include "PlainWalk.h"

namespace kiv {
namespace {

using test::DataFiles;
using test::FixedClock;
using test::PlainAnswer;
using test::Said;
using test::U;
using test::Utf8;

// The evaluator for sets whose test needs no condition to hold: whatever it is asked, it expands
// to False.
std::u16string Never(const std::u16string&) { return u"False"; }

// The set repeats, so the first group keeps its candidate and the second entry for 天気 is never
// reached. 雨 stands only in the later group, so that group answers as soon as the first has no
// match.
TEST(Groups, LaterGroupAnswersOnlyWhenEarlierHasNoCandidate) {
  DataFiles files;
  TTessalDataB set(false, Never);
  set.LoadFromFile(files.Write("b.txt", {"天気,first", "{PRIOR},-", "天気,second", "雨,rain"}));
  // Asked five times because a single draw over wrongly merged groups could still give "first" by
  // luck.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(set.Answer(Said("天気は？")), u"first");
  EXPECT_EQ(set.Answer(Said("雨だ")), u"rain");
  EXPECT_EQ(set.Answer(Said("何も")), u"");
}

// Here the set is once-only. The first call uses up entry 1, which leaves group 1 without a
// candidate although its pattern still matches, so the second call reaches group 2 and the third
// finds nothing.
TEST(Groups, UsedUpGroupFallsThrough) {
  DataFiles files;
  TTessalDataB set(true, Never);
  set.LoadFromFile(files.Write("b.txt", {"x,1", "{PRIOR},-", "x,2"}));
  EXPECT_EQ(set.Answer(u"X"), u"1");
  EXPECT_EQ(set.Answer(u"X"), u"2");
  EXPECT_EQ(set.Answer(u"X"), u"");
  EXPECT_EQ(set.Available(), 0);
}

TEST(Groups, FilesJoinWithoutMarker) {
  // The last group of one file and the first of the next are one group.
  DataFiles files;
  TTessalDataB set(true, Never);
  set.LoadFromFile(files.Write("1.txt", {"x,1"}));
  set.LoadFromFile(files.Write("2.txt", {"x,2", "{PRIOR},-", "x,3"}));
  // Which of the two answers comes first is drawn, so they are compared as a set. An entry
  // answering twice would leave one element and fail the comparison.
  std::set<std::u16string> firstTwo{set.Answer(u"X"), set.Answer(u"X")};
  EXPECT_EQ(firstTwo, (std::set<std::u16string>{u"1", u"2"}));
  EXPECT_EQ(set.Answer(u"X"), u"3");
}

// Three entries that always match, in every kind.
TEST(OnceOnly, EachEntryAnswersOnceAndFAvailableCountsDown) {
  DataFiles files;
  // Only the control set needs this evaluator, since its conditions decide the match. The other
  // kinds match by pattern, or without any, and take Never.
  const auto always = [](const std::u16string&) { return std::u16string(u"true"); };
  // The sets are held through their base class so that one loop can run all four kinds.
  struct TCase {
    const char* Name;
    std::unique_ptr<TTessalData> Set;
    std::vector<std::string> Lines;
  };
  std::vector<TCase> cases;
  cases.push_back(
      {"control", std::make_unique<TTessalData0>(true, always), {"true,1", "true,2", "true,3"}});
  // Kind A has two patterns before the answer, the first for the last answer. That one is still
  // empty here, which .* accepts.
  cases.push_back(
      {"A", std::make_unique<TTessalDataA>(true, Never), {".*,x,1", ".*,x,2", ".*,x,3"}});
  cases.push_back({"B", std::make_unique<TTessalDataB>(true, Never), {"x,1", "x,2", "x,3"}});
  cases.push_back({"C", std::make_unique<TTessalDataC>(true, Never), {"1", "2", "3"}});
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Set->LoadFromFile(files.Write(std::string(c.Name) + ".txt", c.Lines));
    std::set<std::u16string> answers;
    // Available is read before each answer, so it must show 3, 2 and 1, and 0 after the loop.
    for (int32_t expected = 3; expected > 0; --expected) {
      EXPECT_EQ(c.Set->Available(), expected);
      answers.insert(c.Set->Answer(u"X"));
    }
    EXPECT_EQ(answers, (std::set<std::u16string>{u"1", u"2", u"3"}));
    EXPECT_EQ(c.Set->Available(), 0);
    EXPECT_EQ(c.Set->Answer(u"X"), u"");
  }
}

TEST(OnceOnly, RepeatingSetKeepsFAvailable) {
  DataFiles files;
  TTessalDataC set(false, Never);
  set.LoadFromFile(files.Write("c.txt", {"only"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(set.Answer(u""), u"only");
  EXPECT_EQ(set.Available(), 1);
}

// In kind C the whole line is the answer, so an empty line is an entry of its own and the marker
// stands without ",-". The count of 3 covers the empty entry, b and c, but not the marker.
TEST(OnceOnly, KindCGroupsAndEmptyAnswer) {
  DataFiles files;
  TTessalDataC set(true, Never);
  set.LoadFromFile(files.Write("c.txt", {"", "{PRIOR}", "b", "c"}));
  EXPECT_EQ(set.Available(), 3);
  EXPECT_EQ(set.Answer(u""), u"");  // the empty entry, used up
  EXPECT_EQ(set.Available(), 2);
  std::set<std::u16string> rest{set.Answer(u""), set.Answer(u"")};
  EXPECT_EQ(rest, (std::set<std::u16string>{u"b", u"c"}));
  // An exhausted set gives the same empty string as the empty entry did above. Only Available
  // tells them apart: it fell from 3 to 2 there and stays at 0 here.
  EXPECT_EQ(set.Answer(u""), u"");
  EXPECT_EQ(set.Available(), 0);
}

// Group 1 holds entries that do not match, group 2 two that do: each of the
// two is drawn about half the time, whatever the clock.
TEST(Draw, CandidatesOfTheWinningGroupAreEquallyLikely) {
  DataFiles files;
  TTessalDataB set(false, Never);
  set.LoadFromFile(files.Write("b.txt", {"no,0", "{PRIOR},-", "yes,1", "other,9", "yes,2"}));
  std::map<std::u16string, int> seen;
  constexpr int kCalls = 400;
  for (int i = 0; i < kCalls; ++i) {
    // A different millisecond count each round, 13, 7932 and so on, gives each draw its own seed.
    // Without it, calls within the same millisecond could repeat one draw.
    FixedClock clock(0, static_cast<uint32_t>(i * 7919 + 13));
    ++seen[set.Answer(u"YES")];
  }
  // Exactly two different answers also rules out 0, 9 and the empty string. It is checked before
  // the lookups below, because operator[] would add a missing key.
  EXPECT_EQ(seen.size(), 2u);
  // The bound is 400 * 35 / 100 = 140, so each answer must come at least 141 times. That leaves
  // room for chance around the expected 200.
  EXPECT_GT(seen[u"1"], kCalls * 35 / 100);
  EXPECT_GT(seen[u"2"], kCalls * 35 / 100);
}

// Line is a whole line of a data file, pattern and answer, and the answer is x in every case.
// Utterance is written as a user would type it and goes through Said first.
struct TMatchCase {
  const char* Line;
  const char* Utterance;
  bool Matches;
};

// An unescaped # stands for one digit and \# for the sign itself, so \#1 matches "#1" but not
// "11". Patterns match anywhere in the utterance unless anchored. A faulty pattern does not fall
// back to literal text: "(壊れた" fails even against itself. In \101 the octal code is that of "A",
// which the utterance "a" becomes when upper-cased.
TEST(PatternMatch, KindBRules) {
  const std::vector<TMatchCase> cases = {
      {"おはよう,x", "みんな、おはよう！", true},
      {"ｈｅｌｌｏ,x", "Hello", true},
      {"hello,x", "ＨＥＬＬＯ", true},
      {"#時,x", "3時です", true},
      {"#時,x", "１２時", true},
      {"#時,x", "何時", false},
      {"\\#1,x", "#1", true},
      {"\\#1,x", "＃１", true},
      {"\\#1,x", "11", false},
      {"^はい$,x", "はい", true},
      {"^はい$,x", "はいはい", false},
      {"(犬|猫)が好き,x", "猫が好き", true},
      {"(犬|猫)が好き,x", "鳥が好き", false},
      {"[0-9]+円,x", "100円", true},
      {"すご?い,x", "すい", true},
      {"{repeated},x", "{Repeated}", true},
      {"(壊れた,x", "(壊れた", false},
      // Full-width punctuation becomes the metacharacters it normalises to.
      {"（笑）,x", "笑", true},
      {"（笑,x", "（笑", false},
      {"元気？,x", "元かい", true},
      {"犬｜猫,x", "猫", true},
      {"［０-９］円,x", "５円", true},
      {"＾はい＄,x", "はいはい", false},
      {"a．c,x", "abc", true},
      {"＊,x", "＊", false},
      {"￥＃１,x", "#1", true},
      {"￥＃１,x", "11", false},
      // Escape letters arrive upper-cased, so they stand for themselves.
      {"a\\nb,x", "anb", true},
      {"\\x41,x", "x41", true},
      {"\\x41,x", "a", false},
      {"\\101,x", "a", true},
      {"\\.,x", "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Line) + " / " + c.Utterance);
    DataFiles files;
    // Each case runs through Answer and through the plain walk, so that a difference between the
    // two shows which one is wrong.
    for (bool plain : {false, true}) {
      TTessalDataB set(false, Never);
      set.LoadFromFile(files.Write("b.txt", {c.Line}));
      const auto said = Said(c.Utterance);
      const auto answer = plain ? PlainAnswer(set, said) : set.Answer(said);
      EXPECT_EQ(answer == u"x", c.Matches) << (plain ? "plain walk" : "indexed");
    }
  }
}

// The open parenthesis, the open bracket and the leading * make three of the patterns faulty, yet
// all four entries count as available. The utterance contains ABC, so "good" answers once. After
// that 3 entries remain available and still nothing can answer.
TEST(PatternMatch, FaultyPatternNeverMatchesButCounts) {
  DataFiles files;
  TTessalDataB set(true, Never);
  set.LoadFromFile(files.Write("b.txt", {"(abc,bad", "[abc,bad", "abc,good", "*abc,bad"}));
  EXPECT_EQ(set.Available(), 4);
  EXPECT_EQ(set.Answer(u"(ABC"), u"good");
  EXPECT_EQ(set.Answer(u"(ABC"), u"");
  EXPECT_EQ(set.Available(), 3);
}

// The set repeats, so a test can change the last answer and ask again without an entry having been
// used up.
class KindA : public ::testing::Test {
 protected:
  void Load(const std::vector<std::string>& lines) {
    Set.LoadFromFile(Files.Write("a.txt", lines));
  }
  DataFiles Files;
  TTessalDataA Set{false, Never};
};

TEST_F(KindA, LastAnswerMustMatchToo) {
  Load({"天気,晴,よかったね", "^$,晴,はじめまして"});
  // Right after loading the last answer is empty.
  EXPECT_EQ(Utf8(Set.Answer(Said("晴れ"))), "はじめまして");
  // The last answer now contains 天気, which lets the first entry match, and it is no longer empty,
  // which shuts out ^$. The utterance fits both entries throughout, so the last answer alone
  // decides.
  Set.SetLastAnswer(U("天気はどう？"));
  EXPECT_EQ(Utf8(Set.Answer(Said("晴れ"))), "よかったね");
  EXPECT_EQ(Utf8(PlainAnswer(Set, Said("晴れ"))), "よかったね");
  Set.SetLastAnswer(U("ごはんは？"));
  EXPECT_EQ(Set.Answer(Said("晴れ")), u"");
  Set.SetLastAnswer(u"");  // a Think that produced nothing
  EXPECT_EQ(Utf8(Set.Answer(Said("晴れ"))), "はじめまして");
}

TEST_F(KindA, BothPatternsAreNormalised) {
  Load({"ｔｅｎｋｉ,ｙｅｓ,x"});
  Set.SetLastAnswer(U("Tenki dou?"));
  // The last answer is stored in its normalised form, not as it was given.
  EXPECT_EQ(Set.LastAnswer(), u"TENKI DOU?");
  EXPECT_EQ(Set.Answer(Said("yes!")), u"x");
}

TEST_F(KindA, FaultyLastPatternNeverMatches) {
  // Both entries accept any utterance, so only the faulty last-answer pattern keeps "bad" out of
  // the draw. Five calls make a wrong candidate likely to show.
  Load({"(,.*,bad", ".*,.*,good"});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Set.Answer(u"A"), u"good");
}

TEST_F(KindA, LastAnswerFieldSetDirectlyIsHonoured) {
  Load({"A,B,x"});
  Set.TEST_SetLastAnswerAsIs(u"A");
  EXPECT_EQ(Set.Answer(u"B"), u"x");
  // The same utterance was answered just before, so a match kept from that call would show here.
  // The last answer has to be judged anew.
  Set.TEST_SetLastAnswerAsIs(u"Z");
  EXPECT_EQ(Set.Answer(u"B"), u"");
}

// A condition evaluator that records the conditions it was asked and answers
// from a table (false when not listed).
class RecordingTags {
 public:
  // Keys are conditions as the set hands them over, in upper case: the entry "b,2" is looked up as
  // B.
  std::map<std::u16string, std::u16string> Results;
  std::vector<std::u16string> Calls;
  std::u16string Throwing;

  // The function holds a pointer to this object, which must therefore outlive the set and stay in
  // place. In return, changes to Results and Throwing take effect on a set already built.
  TExpandTagsEvent Event() {
    return [this](const std::u16string& condition) {
      // Recorded before the throw, so a failing condition appears in Calls too.
      Calls.push_back(condition);
      if (condition == Throwing) throw std::runtime_error("tag failed");
      const auto it = Results.find(condition);
      return it == Results.end() ? std::u16string(u"False") : it->second;
    };
  }
};

// B holds, yet C is still asked, because every candidate of the group must be known before the
// draw. D and E lie in later groups and stay unasked.
TEST(Control, ConditionsRunInOrderAndOnlyAsFarAsTheWalkGoes) {
  DataFiles files;
  RecordingTags tags;
  tags.Results = {{u"B", u"true"}, {u"D", u"TRUE"}, {u"E", u"true"}};
  TTessalData0 set(true, tags.Event());
  set.LoadFromFile(
      files.Write("0.txt", {"a,1", "b,2", "c,3", "{PRIOR},-", "d,4", "{PRIOR},-", "e,5"}));
  EXPECT_EQ(set.Answer(u"ignored"), u"2");
  EXPECT_EQ(tags.Calls, (std::vector<std::u16string>{u"A", u"B", u"C"}));
  tags.Calls.clear();
  // B is used now: its condition is no longer asked; group 2 answers.
  EXPECT_EQ(set.Answer(u""), u"4");
  EXPECT_EQ(tags.Calls, (std::vector<std::u16string>{u"A", u"C", u"D"}));
}

// Which conditions one Answer call evaluates, call after call: every one of
// the groups up to the first with a candidate, in entry order, except those
// of used entries; markers and later groups are never asked.
TEST(Control, ConditionsAskedPerCall) {
  struct TCall {
    const char* Answer;
    std::vector<std::u16string> Asked;
  };
  struct TCase {
    const char* Name;
    bool Once;
    std::vector<std::string> Lines;
    // The calls run one after another on the same set, so entries used by one are missing from the
    // next.
    std::vector<TCall> Calls;  // conditions B, D and E hold
  };
  // In the first case B and D are used up after two calls, so the third asks only A and C, neither
  // of which holds. The marker at the end of the third case opens a group without entries, which
  // adds no question.
  const std::vector<TCase> cases = {
      {"markers first and in a row",
       true,
       {"{PRIOR},-", "a,1", "{PRIOR},-", "{PRIOR},-", "b,2", "c,3", "{PRIOR},-", "d,4"},
       {{"2", {u"A", u"B", u"C"}}, {"4", {u"A", u"C", u"D"}}, {"", {u"A", u"C"}}}},
      {"a repeating set asks the same each time",
       false,
       {"a,1", "b,2", "{PRIOR},-", "e,5"},
       {{"2", {u"A", u"B"}}, {"2", {u"A", u"B"}}}},
      {"no group holds: every condition once",
       false,
       {"a,1", "{PRIOR},-", "c,3", "{PRIOR},-"},
       {{"", {u"A", u"C"}}}},
      {"markers only", true, {"{PRIOR},-", "{PRIOR},-"}, {{"", {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    DataFiles files;
    RecordingTags tags;
    tags.Results = {{u"B", u"true"}, {u"D", u"TRUE"}, {u"E", u"true"}};
    TTessalData0 set(c.Once, tags.Event());
    set.LoadFromFile(files.Write("0.txt", c.Lines));
    for (size_t i = 0; i < c.Calls.size(); ++i) {
      SCOPED_TRACE("call " + std::to_string(i));
      tags.Calls.clear();
      EXPECT_EQ(Utf8(set.Answer(u"")), c.Calls[i].Answer);
      EXPECT_EQ(tags.Calls, c.Calls[i].Asked);
    }
  }
}

// A already holds when B throws, but an entry is marked used only once the whole group has been
// evaluated and one chosen. Both entries therefore stay available.
TEST(Control, ErrorFromConditionEndsAnswerWithNothingUsed) {
  DataFiles files;
  RecordingTags tags;
  tags.Results = {{u"A", u"true"}};
  // Built, then moved in: g++ 12 warns falsely (-Wrestrict) about the copy
  // that assigning the literal inlines here.
  tags.Throwing = std::u16string(u"B");
  TTessalData0 set(true, tags.Event());
  set.LoadFromFile(files.Write("0.txt", {"a,1", "b,2"}));
  EXPECT_THROW(set.Answer(u""), std::runtime_error);
  EXPECT_EQ(set.Available(), 2);
  EXPECT_FALSE(set.Data()[0].Used);
  // B now expands to False like any unlisted condition, so the same set answers with the entry
  // that held before the error.
  tags.Throwing.clear();
  EXPECT_EQ(set.Answer(u""), u"1");
}

// The result is compared after normalisation, so case and full-width letters do not matter. Spaces
// are not trimmed: "TRUE " fails, and so does 1.
TEST(Control, OnlyTheWordTrueMatches) {
  const std::vector<std::pair<std::u16string, bool>> cases = {
      {u"TRUE", true},   {u"true", true}, {U("ＴＲＵＥ"), true}, {u"True", true},
      {u"TRUE ", false}, {u"1", false},   {u"", false},          {u"False", false},
  };
  DataFiles files;
  const auto path = files.Write("0.txt", {"c,yes"});
  for (const auto& c : cases) {
    const std::u16string& result = c.first;  // clang 14 captures no structured binding
    SCOPED_TRACE(Utf8(result));
    TTessalData0 set(false, [&](const std::u16string&) { return result; });
    set.LoadFromFile(path);
    EXPECT_EQ(set.Answer(u"") == u"yes", c.second);
  }
}

// Conditions get the same preparation as patterns: letters are upper-cased, # becomes [0-9] and \#
// becomes a plain #. An evaluator sees this form, not the text of the file.
TEST(Control, ConditionArrivesPrepared) {
  DataFiles files;
  RecordingTags tags;
  TTessalData0 set(false, tags.Event());
  set.LoadFromFile(files.Write("0.txt", {"{flag01}#\\#,x"}));
  set.Answer(u"");
  EXPECT_EQ(tags.Calls, (std::vector<std::u16string>{u"{FLAG01}[0-9]#"}));
}

// No file is loaded, so there is neither an entry nor a group. Answer must give the empty string
// rather than draw from nothing.
TEST(EmptySets, AnswerNothing) {
  TTessalData0 d0(true, Never);
  TTessalDataA a(true, Never);
  TTessalDataB b(true, Never);
  TTessalDataC c(true, Never);
  for (TTessalData* set : std::vector<TTessalData*>{&d0, &a, &b, &c}) {
    EXPECT_EQ(set->Answer(u"X"), u"");
    EXPECT_EQ(set->Available(), 0);
  }
}

}  // namespace
}  // namespace kiv
