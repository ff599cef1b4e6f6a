// kiv chat --record and kiv replay: a recorded conversation replays the
// same, a changed answer is reported with its line, the character's
// variables file is left alone, and every transcript bundled with a sample
// replays.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "RunTool.h"
#include "ToolFixture.h"

namespace kiv::test {
namespace {

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// A character whose answers depend on the random draw, the date and a
// variable, so that a replay is only equal when all three are fixed.
class Recorded : public ::testing::Test {
 protected:
  Recorded() {
    WriteCharacter(FDir, "c.chr",
                   {{"version", "210"}, {"name", "テスト"}, {"folder", ""}, {"datab2", "b.txt"}});
    FDir.WriteLines(
        "b.txt", {"くじ,{CHOICEあ|い|う|え|お|か|き|く}", "くじ,{RANDOM:1000}",
                  "ひづけ,{DATE}と{TIME}", "かぞえ,{COUNT55++}{COUNT55}回目", "なまえ,{NICKNAME}"});
  }
  std::string File(const std::string& name) const { return (FDir.Path() / name).string(); }
  TempDir FDir;
};

TEST_F(Recorded, ReplaysTheSame) {
  const std::string said =
      "くじ\nくじ\nひづけ\nかぞえ\nなまえ\nかぞえ\nない\n"
      ":flags c\nくじ\n:flags all\n:reset\ny\nかぞえ\n:reload\nかぞえ\n";
  ASSERT_EQ(
      RunKiv({"chat", "--record", File("t.txt"), "--nickname", "ゆう", File("c.chr")}, said).Status,
      0);
  const std::string transcript = ReadText(FDir.Path() / "t.txt");
  EXPECT_NE(transcript.find("option seed "), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("option nickname ゆう\n"), std::string::npos);
  EXPECT_NE(transcript.find("> ない\n= no answer\n"), std::string::npos);
  // The variables file now holds COUNT55 = 2: the replay starts from the
  // recorded start (none) all the same, and leaves the file as it is.
  const std::string variables = FDir.ReadBytes("c.tvs");
  const ToolResult r = RunKiv({"replay", File("c.chr"), File("t.txt")});
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out, "10 turn(s), 0 differ\n");
  EXPECT_NE(transcript.find("! flags 192\n> くじ\n= no answer\n! flags 255\n! reset\n"),
            std::string::npos)
      << transcript;
  EXPECT_EQ(FDir.ReadBytes("c.tvs"), variables);
}

TEST_F(Recorded, StartsFromTheRecordedVariables) {
  ASSERT_EQ(RunKiv({"chat", File("c.chr")}, "かぞえ\n").Status, 0);  // COUNT55 = 1 saved
  ASSERT_EQ(RunKiv({"chat", "--record", File("t.txt"), File("c.chr")}, "かぞえ\n").Status, 0);
  EXPECT_NE(ReadText(FDir.Path() / "t.txt").find("var COUNT55 1\n> かぞえ\n< 2回目"),
            std::string::npos)
      << ReadText(FDir.Path() / "t.txt");
  EXPECT_EQ(RunKiv({"replay", File("c.chr"), File("t.txt")}).Status, 0);
}

TEST_F(Recorded, ReportsTheTurnThatDiffers) {
  WriteText(FDir.Path() / "t.txt",
            "option seed 5\noption now 2024/01/02 03:04:05\n> ひづけ\n< 2024/01/02と03:04:05\n"
            "> かぞえ\n< 9回目\n");
  const ToolResult r = RunKiv({"replay", File("c.chr"), File("t.txt")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, File("t.txt") +
                       ":5: turn 2 differs: said \"かぞえ\"\n  expected \"9回目\"\n  got      "
                       "\"1回目\"\n2 turn(s), 1 differ\n");
}

// The replay releases the character at "! reload" and at its end; a release
// that cannot write the variables file says so and why, and a character
// that keeps none says so at start.
TEST_F(Recorded, SaysWhenTheVariablesAreNotKept) {
  WriteText(FDir.Path() / "t.txt",
            "option seed 5\n> かぞえ\n< 1回目\n! reload\n> かぞえ\n< 1回目\n");
  ASSERT_EQ(RunKiv({"chat", File("c.chr")}, "").Status, 0);
  std::filesystem::permissions(FDir.Path() / "c.tvs", std::filesystem::perms::owner_read);
  ToolResult r = RunKiv({"replay", File("c.chr"), File("t.txt")});
  EXPECT_EQ(r.Status, 0) << r.Out;
  const std::string notWritten =
      "kiv replay: the variables file could not be written: cannot "
      "write read-only " +
      File("c.tvs") + ": Permission denied\n";
  EXPECT_EQ(r.Err, notWritten + notWritten);

  std::filesystem::remove(FDir.Path() / "c.tvs");
  ASSERT_EQ(::mkfifo((FDir.Path() / "c.tvs").c_str(), 0644), 0);
  r = RunKiv({"replay", File("c.chr"), File("t.txt")});
  EXPECT_EQ(r.Status, 0) << r.Out;
  EXPECT_EQ(r.Err,
            "kiv replay: warning: variables file is a pipe, not a regular file; variables are not "
            "kept\n");
}

TEST_F(Recorded, ATranscriptThatDoesNotReadIsStatusTwo) {
  WriteText(FDir.Path() / "t.txt", "> くじ\n> くじ\n");
  const ToolResult r = RunKiv({"replay", File("c.chr"), File("t.txt")});
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err, "kiv replay: " + File("t.txt") + ":2: an utterance with no answer after it\n");
}

// Every transcript (*.transcript) beside a bundled sample replays with no
// difference, in a copy of the sample.
TEST(Replay, EveryBundledTranscriptReplays) {
  const std::filesystem::path samples = std::filesystem::path(KIV_SOURCE_DIR) / "samples";
  int replayed = 0;
  for (const auto& folder : std::filesystem::directory_iterator(samples)) {
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
      if (file.path().extension() != ".transcript") continue;
      TempDir dir;
      std::filesystem::copy(folder.path(), dir.Path(), std::filesystem::copy_options::recursive);
      for (const auto& chr : std::filesystem::directory_iterator(dir.Path())) {
        if (chr.path().extension() != ".chr") continue;
        const ToolResult r =
            RunKiv({"replay", chr.path().string(), (dir.Path() / file.path().filename()).string()});
        EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
        ++replayed;
      }
    }
  }
  if (replayed == 0) GTEST_SKIP() << "no sample has a recorded transcript (*.transcript)";
}

}  // namespace
}  // namespace kiv::test
