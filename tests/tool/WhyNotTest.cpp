// kiv chat's :whynot and --trace=all: the fate of a named entry in the last
// turn, one case of a small character per fate; and the trace's control
// conditions with what they expanded to.
#include <gtest/gtest.h>

#include <string>

#include "RunTool.h"
#include "character/CharacterFolder.h"

namespace kiv::test {
namespace {

// A control condition that expands to the turn number (never "True"); a
// follow-up after "天気"; a once-only "いぬ"; in the reusable B set "ねこ"
// in a group before "ね", "今日の天気" and "^あう$", and two "とり" that
// share a group; a remark when nothing else answers.
class WhyNotCharacter {
 public:
  // The tests name entries as FILE:LINE, so the order of the lines written here is part of what
  // they check: a line put in before another shifts the numbers that the cases below expect.
  WhyNotCharacter() {
    WriteCharacter(FDir, "c.chr",
                   {{"version", "210"},
                    {"name", "テスト"},
                    {"folder", "data"},
                    {"data01", "ctl.txt"},
                    {"dataa2", "a.txt"},
                    {"datab1", "b1.txt"},
                    {"datab2", "b2.txt"},
                    {"datac2", "c.txt"}});
    // Stands in the way of every turn without answering it: the condition expands to "1" on the
    // first turn and "2" on the second, and neither reads as "True".
    FDir.WriteLines("data/ctl.txt", {"{TURN},ターン"});
    // The first field is matched against the character's last answer and the second against what
    // is said, so "晴" gets this answer only right after an answer containing "天気".
    FDir.WriteLines("data/a.txt", {"天気,晴,よかったね"});
    // datab1 is once-only: the first "いぬ" takes this entry, and a second "いぬ" in the same chat no
    // longer finds it.
    FDir.WriteLines("data/b1.txt", {"いぬ,わん"});
    FDir.WriteLines("data/b2.txt", {"ねこ,にゃー", "{PRIOR},-", "ね,ね？", "今日の天気,はれ",
                                    "^あう$,ok", "とり,ぴよ", "とり,ちゅん"});
    FDir.WriteLines("data/c.txt", {"ふーん"});
  }
  std::string File() const { return (FDir.Path() / "c.chr").string(); }
  // An empty name gives the folder's path with its separator at the end, which the fate cases rely
  // on when they put a file name straight after it.
  std::string Data(const std::string& Name) const { return (FDir.Path() / "data" / Name).string(); }

 private:
  TempDir FDir;
};

struct TFateCase {
  const char* Name;
  std::string Input;     // what is typed, :whynot last
  std::string Expected;  // the fate line, after "  | "; "@" stands for the data folder
};

// GoogleTest finds this by the parameter's type and prints the case's name in its messages instead
// of the bytes of the struct.
void PrintTo(const TFateCase& c, std::ostream* os) { *os << c.Name; }

class WhyNot : public ::testing::TestWithParam<TFateCase> {};

// Each case builds its own character and runs one chat, so turn numbers and used-up entries start
// afresh and the cases can run in any order.
TEST_P(WhyNot, TellsTheFateOfTheNamedEntry) {
  WhyNotCharacter c;
  const ToolResult r = RunKiv({"chat", c.File()}, GetParam().Input);
  std::string expected = GetParam().Expected;
  // The temporary folder is known only at run time, so "@b1.txt:1" becomes the full path of b1.txt
  // followed by ":1". An expectation without "@" stays as it is.
  for (size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@')) {
    expected.replace(at, 1, c.Data(""));
  }
  EXPECT_EQ(r.Status, 0) << r.Err;
  // The prefix and the line end are part of the search, so the fate must match as a whole line,
  // not just as a piece of a longer one.
  EXPECT_NE(r.Out.find("  | " + expected + "\n"), std::string::npos) << r.Out;
}

// The last generator argument turns Name into part of the test's name, so names must be unique and
// hold only letters, digits and underscores. Character positions in the expected texts count from
// 1 in characters, not bytes: in "ねえ今日の雨" the match starts at "今", character 3. Where a fate
// depends on an earlier turn, Input plays that turn first: "ねこ" is answered "にゃー", so the "晴"
// after it meets a last answer without "天気".
INSTANTIATE_TEST_SUITE_P(
    Fates, WhyNot,
    ::testing::Values(
        TFateCase{"SetNotSelected", ":flags b\nねこ\n:whynot ctl.txt:1\n",
                  "its set data01 was not selected by the flags (datab1+datab2 (48))"},
        TFateCase{"EarlierSetAnswered", "いぬ\n:whynot b2.txt:1\n",
                  "its set datab2 was not asked: an earlier set answered: datab1, from "
                  "@b1.txt:1"},
        TFateCase{"EarlierGroupHadCandidates", "ねこ\n:whynot b2.txt:3\n",
                  "an earlier group had candidates: group 1 of datab2 (@b2.txt:1)"},
        TFateCase{"UsedUp", "いぬ\nいぬ\n:whynot data/b1.txt:1\n",
                  "it was used up: datab1 is once-only and this entry answered on an earlier "
                  "turn"},
        TFateCase{"PatternFollowedToTheEnd", "今日の\n:whynot b2.txt:4\n",
                  "its pattern failed: it follows \"今日の\" of \"今日の\" (from character 1) to "
                  "the end, and wants more"},
        TFateCase{"PatternStoppedInside", "ねえ今日の雨\n:whynot b2.txt:4\n",
                  "its pattern failed: it follows \"今日の\" of \"ねえ今日の雨\" (from character "
                  "3) but not the \"雨\" after it"},
        TFateCase{"LiteralNeverFound", "明日の天気\n:whynot b2.txt:4\n",
                  "its pattern failed: it needs \"今日の天気\", which \"明日の天気\" does not "
                  "contain"},
        TFateCase{"AnchorDoesNotHold", "あうあ\n:whynot b2.txt:5\n",
                  "its pattern failed: it follows \"あう\" of \"あうあ\" (from character 1), but "
                  "a \"^\" or \"$\" does not hold"},
        TFateCase{"ConditionExpandedAndReadFalse", "ねこ\nねこ\n:whynot ctl.txt:1\n",
                  "its condition expanded to \"2\" and read false (only \"True\", in any case "
                  "or width, reads true)"},
        TFateCase{"LastAnswerPatternFailed", "ねこ\n晴\n:whynot a.txt:1\n",
                  "its last-answer pattern failed on the last answer: it needs \"天気\", which "
                  "\"にゃー\" does not contain"},
        TFateCase{"Answered", "ねこ\n:whynot b2.txt:1\n",
                  "it answered: datab2 chose it among 1 candidate(s) of group 1"},
        TFateCase{"Marker", "ねこ\n:whynot b2.txt:2\n",
                  "it is a {PRIOR} marker: it ends a group and is never a candidate"}),
    [](const auto& info) { return std::string(info.param.Name); });

// What :whynot says when there is no fate to tell.
TEST(WhyNotCommand, AnswersPlainlyWhenThereIsNoFate) {
  WhyNotCharacter c;
  const ToolResult r =
      RunKiv({"chat", c.File()}, ":whynot b2.txt:1\nねこ\n:whynot b2.txt:9\n:whynot b2.txt\n");
  EXPECT_NE(r.Out.find("  nothing said yet\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("  no entry of the character was read from b2.txt:9\n"), std::string::npos);
  EXPECT_NE(r.Out.find("  :whynot takes FILE:LINE"), std::string::npos);
}

// "とり" makes both of its entries candidates: one answers, the draw
// passed over the other.
TEST(WhyNotCommand, NamesTheDrawThatPassedACandidateOver) {
  WhyNotCharacter c;
  // The draw may pick either line, so both are asked about: one must report that it answered and
  // the other that it was passed over. The second expectation stops at "b2.txt:" because the
  // chosen line is not known beforehand.
  const ToolResult r = RunKiv({"chat", c.File()}, "とり\n:whynot b2.txt:6\n:whynot b2.txt:7\n");
  EXPECT_NE(r.Out.find("it answered: datab2 chose it among 2 candidate(s) of group 2"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("it was a candidate, but the draw chose " + c.Data("b2.txt:")),
            std::string::npos);
}

// With both C sets selected only the one drawn is asked; once the only
// once-only remark is used up, neither is.
TEST(WhyNotCommand, TellsTheDrawBetweenTheCSets) {
  TempDir dir;
  WriteCharacter(dir, "c.chr",
                 {{"version", "210"},
                  {"name", "テスト"},
                  {"folder", ""},
                  {"datac1", "c1.txt"},
                  {"datac2", "c2.txt"}});
  dir.WriteLines("c1.txt", {"いち"});
  // A file with only a marker gives datac2 no entry, so the first turn must go to datac1. That
  // uses up its single entry, and on the second turn both sets are empty.
  dir.WriteLines("c2.txt", {"{PRIOR}"});
  const std::string file = (dir.Path() / "c.chr").string();
  ToolResult r = RunKiv({"chat", file}, "a\n:whynot c1.txt:1\nb\n:whynot c1.txt:1\n");
  EXPECT_NE(r.Out.find("  | it answered: datac1 chose it among 1 candidate(s) of group 1\n"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("  | its set datac1 was not asked: neither C set had an entry left\n"),
            std::string::npos);
  // Now datac2 has an entry to offer too. Either set can win the draw, so both entries are asked
  // about and the expected text stops before the winning set's number.
  dir.WriteLines("c2.txt", {"に"});
  r = RunKiv({"chat", file}, "a\n:whynot c1.txt:1\n:whynot c2.txt:1\n");
  EXPECT_NE(r.Out.find("was not asked: the draw between the C sets (by the entries each has "
                       "left) gave the turn to datac"),
            std::string::npos)
      << r.Out;
}

TEST(WhyNotCommand, TraceShowsEachConditionWithItsExpansion) {
  WhyNotCharacter c;
  // Plain --trace already shows the expansion; the value is "1" because this is the chat's first
  // turn.
  const ToolResult r = RunKiv({"chat", "--trace", c.File()}, "ねこ\n");
  EXPECT_NE(r.Out.find("  | data01 tried " + c.Data("ctl.txt") +
                       ":1: condition \"{TURN}\" expanded to \"1\"\n"),
            std::string::npos)
      << r.Out;
}

TEST(WhyNotCommand, TraceAllTellsTheFateOfEveryEntry) {
  WhyNotCharacter c;
  const ToolResult r = RunKiv({"chat", "--trace=all", c.File()}, "いぬ\n");
  // Entries of a set that was asked are listed by path and line, while a set that was not asked is
  // reported under its own name. The texts are matched only from the start of the line, so details
  // may follow them.
  for (const std::string& line : {
           c.Data("ctl.txt") + ":1: data01: its condition expanded to \"1\" and read false",
           c.Data("b1.txt") + ":1: datab1: it answered",
           "datab2: not asked: an earlier set answered: datab1, from " + c.Data("b1.txt") + ":1",
           std::string("datac2: not asked: an earlier set answered"),
       }) {
    EXPECT_NE(r.Out.find("  | " + line), std::string::npos) << line << "\n" << r.Out;
  }
  // The whole error output is compared, so a refused value must give this message and nothing
  // else.
  EXPECT_EQ(RunKiv({"chat", "--trace=some", c.File()}).Err,
            "kiv chat: --trace takes no value or =all, not \"some\"\n");
}

TEST(WhyNotCommand, HelpTextsNameWhyNotAndTraceAll) {
  WhyNotCharacter c;
  // The list of commands is checked in both places a user can meet it: typed as :help within a
  // chat, and printed by --help. The leading line break in the option checks makes sure that the
  // option starts its own line.
  EXPECT_NE(RunKiv({"chat", c.File()}, ":help\n").Out.find("  :whynot FILE:LINE\n"),
            std::string::npos);
  const std::string help = RunKiv({"chat", "--help"}).Out;
  EXPECT_NE(help.find("\n  --trace[=all] "), std::string::npos) << help;
  EXPECT_NE(help.find("  :whynot FILE:LINE\n"), std::string::npos);
  EXPECT_NE(RunKiv({"replay", "--help"}).Out.find("\n  --coverage[=FILE] "), std::string::npos);
}

}  // namespace
}  // namespace kiv::test
