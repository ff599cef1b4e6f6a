// The witnesses of the bundled sample, put to the engine: every entry of its
// pattern sets gets one, the data set's own Answer confirms each, and the
// witness transcript, like the sample's recorded conversation, replays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Reachability.h"
#include "Replay.h"
#include "Session.h"
#include "Text.h"
#include "Transcript.h"
#include "VariablesFile.h"
#include "Witness.h"
#include "support/TestSupport.h"

namespace kiv::analysis {
namespace {

// Analyses a copy of the bundled sample in a temporary folder and puts the resulting witnesses to
// the engine in two ways. One test hands them straight to CheckWitnesses, the other records them
// as a transcript and replays it beside the sample's own. Each test opens its session on the
// copied character under a TVariablesFileGuard, and the replay reports its diagnostics to a sink
// that merely stores them.
class CollectSink : public TDiagnosticsSink {
 public:
  void Report(const TDiagnostic& d) override { All.push_back(d); }
  std::vector<TDiagnostic> All;
};

// A copy of the sample, so that the source tree gets no variables file.
class SampleCharacter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(std::filesystem::path(KIV_SOURCE_DIR) / "samples" / "shiori", FDir.Path(),
                          std::filesystem::copy_options::recursive);
  }
  std::u16string Path() const { return FDir.File("shiori.chr"); }
  std::string PathText() const { return (FDir.Path() / "shiori.chr").string(); }

  test::TempDir FDir;
};

// Entries whose pattern is kPrior are left out of the count, so the result is the number of
// witnesses a full analysis must give.
size_t PatternEntries(const kiv::TCharacter& c) {
  size_t n = 0;
  for (auto s : {kiv::dsDataA1, kiv::dsDataA2}) {
    for (const auto& d : c.DataA(s).Data()) n += d.LastPattern != kiv::kPrior ? 1 : 0;
  }
  for (auto s : {kiv::dsDataB1, kiv::dsDataB2}) {
    for (const auto& d : c.DataB(s).Data()) n += d.InputPattern != kiv::kPrior ? 1 : 0;
  }
  return n;
}

TEST_F(SampleCharacter, EveryEntryHasAWitnessTheEngineConfirms) {
  // Declared before the session, the guard is destroyed after it and still stands while the
  // session ends.
  TVariablesFileGuard guard(Path());
  TSession session(Path(), TTalkSettings(), nullptr);
  const TReachability r = AnalyseReachability(session.Character());
  EXPECT_TRUE(r.Findings.empty()) << "first: " << (r.Findings.empty() ? 0 : r.Findings[0].Line);
  EXPECT_EQ(r.Witnesses.size(), PatternEntries(session.Character()));
  const std::vector<bool> holds = CheckWitnesses(session.Character(), r.Witnesses);
  ASSERT_EQ(holds.size(), r.Witnesses.size());
  for (size_t i = 0; i < holds.size(); ++i) {
    EXPECT_TRUE(holds[i]) << ToUtf8(WhereIs(session.Character(), r.Witnesses[i].Entry));
  }
}

TEST_F(SampleCharacter, WitnessTranscriptAndRecordedConversationReplay) {
  const std::string file = (FDir.Path() / "witness.transcript").string();
  {
    // The inner scope ends this session and its guard before the replay uses the same character.
    TVariablesFileGuard guard(Path());
    TSession session(Path(), TTalkSettings(), nullptr);
    RecordWitnesses(Path(), AnalyseReachability(session.Character()), file);
  }
  for (const std::string& name : {file, (FDir.Path() / "first-visit.transcript").string()}) {
    CollectSink sink;
    const TReplayResult result = ReplayTranscript(Path(), ReadTranscript(name), name, sink);
    // With no turns replayed, the empty list of differences below would prove nothing.
    EXPECT_GT(result.Turns, 0u) << name;
    // The message is evaluated only on failure, when Differences has a first element to index.
    EXPECT_TRUE(result.Differences.empty())
        << name << " differs at its line " << result.Differences[0].Line;
  }
}

}  // namespace
}  // namespace kiv::analysis
