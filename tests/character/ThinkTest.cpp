// The Think pipeline: markers, the order of the data sets, the draw between
// the two C sets and the conversation memory.
#include <gtest/gtest.h>

#include <memory>

#include "Character/Character.h"
#include "CharacterFolder.h"

namespace kiv {
namespace {

using test::TempDir;
using test::U;

// The last answer a data set A of the character holds.
const std::u16string& LastAnswerOf(const TCharacter& character, TDataSet which) {
  return character.DataA(which).LastAnswer();
}

DataSetSelection Only(std::initializer_list<TDataSet> sets) {
  DataSetSelection selection;
  for (TDataSet s : sets) selection.set(s);
  return selection;
}

const DataSetSelection kAll = DataSetSelection().set();

class ThinkTest : public ::testing::Test {
 protected:
  std::unique_ptr<TCharacter> Load(const test::Pairs& data) {
    test::Pairs pairs = {{"version", "210"}, {"name", "Tess"}};
    pairs.insert(pairs.end(), data.begin(), data.end());
    test::WriteCharacter(dir, "tess.chr", pairs);
    return std::make_unique<TCharacter>(dir.File("tess.chr"));
  }
  TempDir dir;
};

TEST_F(ThinkTest, MarksEmptyAndRepeatedUtterances) {
  dir.WriteLines("c.txt", {"c"});
  auto tess = Load({{"datac2", "c.txt"}});
  struct Step {
    const char* input;
    const char* operateMessage;
  };
  // The comparison with the previous utterance is made before normalisation.
  const Step steps[] = {
      {"", "{NOTHINGSAID}"},    {"", "{NOTHINGSAID}"},    {"abc", "ABC"},
      {"abc", "ABC{REPEATED}"}, {"abc", "ABC{REPEATED}"}, {"ABC", "ABC"},
      {"ＡＢＣ", "ABC"},        {"", "{NOTHINGSAID}"},    {"ｈｉ　！", "HI !"},
  };
  std::u16string previous;
  int turn = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.input);
    tess->ThinkCore(U(s.input), Only({dsData02}));
    EXPECT_EQ(tess->FOperateMessage, U(s.operateMessage));
    EXPECT_EQ(tess->FLastInput, U(s.input));
    EXPECT_EQ(tess->FPrevInput, previous);
    EXPECT_EQ(tess->FTurn, ++turn);
    previous = U(s.input);
  }
}

TEST_F(ThinkTest, OperateMessageOnlyWithAControlSet) {
  dir.WriteLines("c.txt", {"c"});
  auto tess = Load({{"datac2", "c.txt"}});
  const std::pair<DataSetSelection, const char16_t*> cases[] = {
      {Only({dsData01}), u"HELLO"},
      {Only({dsData02}), u"HELLO"},
      {Only({dsDataA2}), u""},
      {Only({dsDataC2}), u""},
      {kAll, u"HELLO"},
      {DataSetSelection(), u""},
  };
  for (const auto& [selection, expected] : cases) {
    SCOPED_TRACE(selection.to_string());
    tess->FOperateMessage = u"stale";
    tess->FLastInput.clear();  // not a repetition
    tess->ThinkCore(u"hello", selection);
    EXPECT_EQ(tess->FOperateMessage, expected);
  }
}

TEST_F(ThinkTest, FirstSetThatAnswersWins) {
  dir.WriteLines("control.txt", {"true,fromControl"});
  dir.WriteLines("a.txt", {"FROMB,yes,fromA"});
  dir.WriteLines("b.txt", {"hello,fromB", "yes,fromB2"});
  dir.WriteLines("c.txt", {"fromC"});
  auto tess = Load(
      {{"data01", "control.txt"}, {"dataa2", "a.txt"}, {"datab1", "b.txt"}, {"datac2", "c.txt"}});
  // The once-only control entry answers first; B1 is not consulted.
  EXPECT_EQ(tess->ThinkCore(u"hello", kAll), u"fromControl");
  EXPECT_EQ(tess->DataSet(dsDataB1).Available(), 2);
  EXPECT_EQ(LastAnswerOf(*tess, dsDataA1), u"FROMCONTROL");
  EXPECT_EQ(tess->ThinkCore(u"hello", kAll), u"fromB");
  EXPECT_EQ(tess->FPrevAnswer, u"FROMCONTROL");
  EXPECT_EQ(LastAnswerOf(*tess, dsDataA2), u"FROMB");
  // The last answer now lets A2 answer, before B1 is asked.
  EXPECT_EQ(tess->ThinkCore(u"yes", kAll), u"fromA");
  EXPECT_EQ(tess->DataSet(dsDataB1).Available(), 1);
  EXPECT_EQ(tess->ThinkCore(u"nothing fits", kAll), u"fromC");
}

// What the user typed is kept as data: its braces and square brackets are
// stored full-width, so no tag reading it can open a tag, while matching,
// which compares normalised text, and the markers work as before.
TEST_F(ThinkTest, UtteranceIsKeptAsDataAndMatchesAsTyped) {
  dir.WriteLines("b.txt", {"{flag07:true},braces", "[x],brackets"});
  dir.WriteLines("c.txt", {"c"});
  auto tess = Load({{"datab2", "b.txt"}, {"datac2", "c.txt"}});
  struct Step {
    const char* input;
    const char* stored;          // FLastInput, what PREV gives
    const char* operateMessage;  // FOperateMessage
    const char* answer;
  };
  const Step steps[] = {
      {"{FLAG07:TRUE}", "｛FLAG07:TRUE｝", "｛FLAG07:TRUE｝", "braces"},
      {"{FLAG07:TRUE}", "｛FLAG07:TRUE｝", "｛FLAG07:TRUE｝{REPEATED}", "braces"},
      // The same data, typed otherwise: no repetition.
      {"｛FLAG07:TRUE｝", "｛FLAG07:TRUE｝", "｛FLAG07:TRUE｝", "braces"},
      {"[x]", "［x］", "［X］", "brackets"},
      {"{COUNT01++}", "｛COUNT01++｝", "｛COUNT01++｝", "c"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.input);
    EXPECT_EQ(tess->ThinkCore(U(s.input), Only({dsData02, dsDataB2, dsDataC2})), U(s.answer));
    EXPECT_EQ(tess->FLastInput, U(s.stored));
    EXPECT_EQ(tess->FOperateMessage, U(s.operateMessage));
    // Shown, the utterance opens no tag.
    EXPECT_EQ(tess->ExpandScript(u"{PREV}|{OPERATEMESSAGE}|{SCRIPTIZE:{PREV}}"),
              U(std::string(s.stored) + "|" + s.operateMessage + "|" + s.stored));
  }
  EXPECT_FALSE(tess->FlagVar[7]);
  EXPECT_EQ(tess->NumVar[1], 0);
}

TEST_F(ThinkTest, EmptySelectionStillMovesTheConversation) {
  dir.WriteLines("c.txt", {"c"});
  auto tess = Load({{"datac2", "c.txt"}});
  EXPECT_EQ(tess->ThinkCore(u"one", kAll), u"c");
  EXPECT_EQ(tess->ThinkCore(u"two", DataSetSelection()), u"");
  EXPECT_EQ(tess->FTurn, 2);
  EXPECT_EQ(tess->FLastInput, u"two");
  EXPECT_EQ(tess->FPrevInput, u"one");
  EXPECT_EQ(tess->FPrevAnswer, u"C");
  EXPECT_EQ(LastAnswerOf(*tess, dsDataA1), u"");
  EXPECT_EQ(LastAnswerOf(*tess, dsDataA2), u"");
}

// The first uniform real after reseeding with Ms, by the generator's rule.
double FirstDraw(uint32_t Ms) {
  uint32_t state = Ms * 134775813u + 1u;
  return state / 4294967296.0;
}

TEST_F(ThinkTest, CSetsAreDrawnByTheirRemainingEntries) {
  dir.WriteLines("c1.txt", {"one-a", "one-b", "one-c"});
  dir.WriteLines("c2.txt", {"two"});
  auto tess = Load({{"datac1", "c1.txt"}, {"datac2", "c2.txt"}});
  int fromC1 = 0, fromC2 = 0;
  for (uint32_t ms = 1; ms < 60 * 9973; ms += 9973) {
    int a = tess->DataSet(dsDataC1).Available();
    bool expectC1 = FirstDraw(ms) < static_cast<double>(a) / (a + 1);
    test::FixedClock clock(45000.5, ms);
    std::u16string answer = tess->ThinkCore(u"x", Only({dsDataC1, dsDataC2}));
    SCOPED_TRACE(ms);
    EXPECT_EQ(answer == u"two", !expectC1) << test::Utf8(answer);
    (answer == u"two" ? fromC2 : fromC1)++;
  }
  EXPECT_EQ(fromC1, 3);
  EXPECT_EQ(tess->DataSet(dsDataC1).Available(), 0);
  EXPECT_EQ(fromC2, 57);
  // C1 alone, used up: no answer, and C2 is not asked in its place.
  EXPECT_EQ(tess->ThinkCore(u"x", Only({dsDataC1})), u"");
  EXPECT_EQ(tess->ThinkCore(u"x", Only({dsDataC2})), u"two");
}

TEST_F(ThinkTest, NoCSetIsAskedWhenBothAreEmpty) {
  dir.WriteLines("b.txt", {"never,b"});
  auto tess = Load({{"datab2", "b.txt"}});
  EXPECT_EQ(tess->ThinkCore(u"x", kAll), u"");
}

}  // namespace
}  // namespace kiv
