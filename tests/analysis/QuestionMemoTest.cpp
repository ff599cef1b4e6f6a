// A memo of the reachability analysis's questions, kept from one check of a
// character to the next as the editor keeps it: after each edit the
// analysis with the memo says exactly what a fresh one says, and the memo
// holds only what the last analysis asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuestionMemo.h"
#include "Reachability.h"
#include "Session.h"
#include "Text.h"
#include "VariablesFile.h"
#include "character/CharacterFolder.h"

namespace kiv::analysis {
namespace {

// Everything an analysis found, as one comparable text.
std::string Described(const TReachability& r) {
  std::string out;
  for (const TWitness& w : r.Witnesses) {
    out += std::to_string(w.Entry.Set) + ":" + std::to_string(w.Entry.Entry) + " " +
           ToUtf8(w.Said) + (w.LastAnswer ? " after " + ToUtf8(*w.LastAnswer) : "") + "\n";
  }
  for (const TDiagnostic& d : r.Findings) {
    out += std::to_string(d.Line) + ": " + ToUtf8(d.Message) + "\n";
  }
  return out;
}

class QuestionMemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteCharacter(
        FDir, "c.chr",
        {{"version", "210"}, {"name", "memo"}, {"folder", "data"}, {"datab2", "b.txt"}});
  }
  TReachability Analyse(const std::vector<std::string>& Lines, TQuestionMemo* Memo) {
    FDir.WriteLines("data/b.txt", Lines);
    const std::u16string path = FDir.File("c.chr");
    TVariablesFileGuard guard(path);
    TSession session(path, TTalkSettings(), nullptr);
    return AnalyseReachability(session.Character(), Memo);
  }

  test::TempDir FDir;
};

// Each edit changes what the earlier answers were about: an entry that
// shadowed another is changed, removed and put back, a shadow is widened.
TEST_F(QuestionMemoTest, AfterEachEditTheSameAsAFreshAnalysis) {
  const std::vector<std::vector<std::string>> edits = {
      {"ア,x", "{PRIOR},-", "アイ,y"},
      {"ウ,x", "{PRIOR},-", "アイ,y"},
      {"ア,x", "{PRIOR},-", "アイ,y"},
      {"イ,x", "ア,z", "{PRIOR},-", "アイ|イア,y"},
      {"イ,x", "ア[イウ],z", "{PRIOR},-", "アイ|イア,y"},
      {"{PRIOR},-", "アイ|イア,y"},
  };
  TQuestionMemo memo;
  for (size_t i = 0; i < edits.size(); ++i) {
    const std::string kept = Described(Analyse(edits[i], &memo));
    EXPECT_EQ(kept, Described(Analyse(edits[i], nullptr))) << "edit " << i;
    // And again with nothing changed: every question is the memo's.
    const size_t asked = memo.Size();
    EXPECT_EQ(Described(Analyse(edits[i], &memo)), kept) << "edit " << i;
    EXPECT_EQ(memo.Size(), asked) << "edit " << i;
  }
}

TEST_F(QuestionMemoTest, KeepsOnlyWhatTheLastAnalysisAsked) {
  const std::vector<std::string> small = {"ア,x"};
  TQuestionMemo fresh;
  Analyse(small, &fresh);
  TQuestionMemo memo;
  Analyse({"ア,x", "{PRIOR},-", "アイ,y", "ウ|エ,z", "オ$,w"}, &memo);
  ASSERT_GT(memo.Size(), fresh.Size());
  Analyse(small, &memo);
  EXPECT_EQ(memo.Size(), fresh.Size());
}

}  // namespace
}  // namespace kiv::analysis
