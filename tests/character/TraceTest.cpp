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
  for (const TTessalData* set : c.DataSets()) EXPECT_EQ(set->ChoiceObserver(), nullptr);
}

// The conditions are recorded as they ran, not expanded again: the counter
// a condition raises climbs once per turn, traced or not, and the answers
// are the same.
TEST(TraceTest, RecordsEachConditionAsItExpandedAndTheSetsAsked) {
  TempDir dir;
  test::WriteCharacter(dir, "t.chr",
                       {{"version", "210"},
                        {"name", "T"},
                        {"data01", "c.txt"},
                        {"dataa2", "a.txt"},
                        {"datab2", "b.txt"}});
  dir.WriteLines("c.txt", {"{COUNT01++}{COUNT01},x", "{PRIOR},-", "{EQ{COUNT01}|3},three"});
  dir.WriteLines("a.txt", {"zzz,zzz,never"});
  dir.WriteLines("b.txt", {"ね,b"});
  TCharacter traced(dir.File("t.chr"));
  traced.TEST_ForgetName();
  TCharacter plain(dir.File("t.chr"));
  plain.TEST_ForgetName();
  Trace trace;
  traced.SetTraceSink(&trace);
  for (const char* said : {"ね", "ね", "ねこ"}) {
    EXPECT_EQ(traced.ThinkCore(U(said), kAll), plain.ThinkCore(U(said), kAll)) << said;
  }
  EXPECT_EQ(traced.NumVar[1], plain.NumVar[1]);
  EXPECT_EQ(traced.NumVar[1], 3);
  ASSERT_TRUE(trace.Last);
  // Turn 3: both conditions ran, the second answered.
  const auto& tried = trace.Last->Conditions[0];
  ASSERT_EQ(tried.size(), 2u);
  EXPECT_EQ(tried[0].Entry, 0u);
  EXPECT_EQ(tried[0].Expanded, U("{COUNT01++}3"));  // the remnant too, as it was read
  EXPECT_EQ(tried[1].Entry, 2u);
  EXPECT_EQ(tried[1].Expanded, U("True"));
  EXPECT_TRUE(trace.Last->Conditions[1].empty());
  EXPECT_EQ(trace.Last->Asked, 1u << dsData01);  // the rest were not needed
  EXPECT_EQ(trace.Last->Choices[dsData01].Entry, 2);
  EXPECT_EQ(trace.Last->Choices[dsData02].Entry, -1);
  EXPECT_EQ(trace.Last->LastAnswer, U("B"));
  for (int set : {dsData01, dsData02}) {
    EXPECT_EQ(traced.Data0(static_cast<TDataSet>(set)).TrialsObserver(), nullptr);
  }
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
