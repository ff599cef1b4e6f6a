// The observers of a character: the trace of each ThinkCore, and the exact
// reason a load fails, told to a diagnostics sink before the exception.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "Character/Character.h"
#include "CharacterFolder.h"
#include "Errors.h"

namespace kiv {
namespace {

using test::TempDir;
using test::U;

struct Trace : TTraceSink {
  void OnThink(const TThinkTrace& t) override { Last = t; }
  std::optional<TThinkTrace> Last;
};

struct Collect : TDiagnosticsSink {
  void Report(const TDiagnostic& d) override { All.push_back(d); }
  std::vector<TDiagnostic> All;
};

const DataSetSelection kAll = DataSetSelection().set();

TEST(TraceTest, NamesTheSetTheEntryAndTheMarks) {
  TempDir dir;
  test::WriteCharacter(
      dir, "t.chr", {{"version", "210"}, {"name", "T"}, {"datab1", "b1.txt"}, {"datab2", "b.txt"}});
  dir.WriteLines("b1.txt", {"zzz,never"});
  dir.WriteLines("b.txt", {"ねこ,1", "{PRIOR},-", "ね,2"});
  TCharacter c(dir.File("t.chr"));
  Trace trace;
  c.SetTraceSink(&trace);
  c.ThinkCore(U("ねずみ"), kAll);
  ASSERT_TRUE(trace.Last);
  EXPECT_EQ(trace.Last->DataSet, dsDataB2);
  EXPECT_EQ(trace.Last->Choice.Entry, 2);
  EXPECT_EQ(trace.Last->Choice.Group, 1u);
  EXPECT_FALSE(trace.Last->Repeated);
  c.ThinkCore(U("ねずみ"), kAll);
  EXPECT_TRUE(trace.Last->Repeated);
  EXPECT_EQ(trace.Last->Normalized, U("ねずみ{REPEATED}"));
  c.ThinkCore(U(""), kAll);
  EXPECT_TRUE(trace.Last->NothingSaid);
  EXPECT_EQ(trace.Last->DataSet, -1);
  // The sets are left unwatched after each turn.
  for (TTessalData* set : c.DataSets()) EXPECT_EQ(set->FChoice, nullptr);
}

TEST(TraceTest, LoadFailuresTellTheirReasonToTheSink) {
  TempDir dir;
  test::WriteCharacter(dir, "v.chr", {{"version", "2.10"}, {"name", "T"}});
  Collect sink;
  EXPECT_THROW(TCharacter(dir.File("v.chr"), &sink), ETessalInvalidCharacter);
  ASSERT_EQ(sink.All.size(), 1u);
  EXPECT_EQ(sink.All[0].Line, 2);
  EXPECT_EQ(sink.All[0].Severity, TSeverity::Error);
  EXPECT_EQ(sink.All[0].Message,
            U("\"version\" is \"2.10\"; a character needs a whole number of 210 or more"));

  sink.All.clear();
  EXPECT_THROW(TCharacter(dir.File("none.chr"), &sink), ETessalInvalidCharacter);
  ASSERT_EQ(sink.All.size(), 1u);
  EXPECT_EQ(sink.All[0].Message, U("the character file does not exist"));
}

}  // namespace
}  // namespace kiv
