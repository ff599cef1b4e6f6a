// kiv replay --coverage over two transcripts: the summary per data set and
// per data file with the entries that never answered, and the lcov
// tracefile, which genhtml draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "RunTool.h"
#include "ToolFixture.h"

namespace kiv::test {
namespace {

// Runs kiv replay with --coverage over two transcripts and compares the printed summary and the
// lcov tracefile with exact texts. The fixture writes the transcripts beside the tool character
// and passes both to one run, so the counts are sums over the two conversations. ReadText fetches
// the tracefile and the genhtml page whole for the comparisons.
std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tool character's datab2 holds 7 entries; the two conversations make
// lines 1 (twice), 3 and 5 answer.
class Coverage : public ::testing::Test {
 protected:
  Coverage() {
    FC.Dir().WriteBytes("t1.txt", "> ねこ\n< にゃー\n> あう\n< ok\n");
    FC.Dir().WriteBytes("t2.txt", "> ねこ\n< にゃー\n> ね\n< ね？\n");
  }
  std::string Path(const std::string& Name) const { return FC.Folder() + "/" + Name; }
  ToolResult Replay(const std::string& Option) const {
    return RunKiv({"replay", Option, FC.File(), Path("t1.txt"), Path("t2.txt")});
  }
  ToolCharacter FC;
};

TEST_F(Coverage, SummaryPerSetAndFileWithTheEntriesThatNeverAnswered) {
  const ToolResult r = Replay("--coverage=" + Path("cov.info"));
  const std::string b = FC.Folder() + "/data/b.txt";
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out,
            "4 turn(s), 0 differ\n"
            "coverage: 3 of 7 entries answered at least once (42.9%)\n"
            "  by data set:\n"
            "    datab2   3 of 7 (42.9%)\n"
            "  by data file:\n"
            "    " +
                b +
                ": 3 of 7 (42.9%)\n"
                "  never answered:\n"
                "    " +
                b +
                ":4 (datab2)\n"
                "    " +
                b +
                ":6 (datab2)\n"
                "    " +
                b +
                ":7 (datab2)\n"
                "    " +
                b +
                ":8 (datab2)\n"
                "lcov tracefile " +
                Path("cov.info") + "; draw it with: genhtml " + Path("cov.info") +
                " --output-directory coverage-html\n");
}

TEST_F(Coverage, LcovTracefileCountsEachEntryLine) {
  ASSERT_EQ(Replay("--coverage=" + Path("cov.info")).Status, 0);
  // A DA record gives a line and how often its entry answered: ねこ occurs in both transcripts,
  // hence DA:1,2. LF counts the seven records, LH the three whose count is not 0.
  EXPECT_EQ(ReadText(Path("cov.info")),
            "TN:\nSF:" + FC.Folder() +
                "/data/b.txt\n"
                "DA:1,2\nDA:3,1\nDA:4,0\nDA:5,1\nDA:6,0\nDA:7,0\nDA:8,0\n"
                "LF:7\nLH:3\nend_of_record\n");
}

TEST_F(Coverage, GenhtmlDrawsTheTracefile) {
  // genhtml is an outside program, so its absence skips the test and is not reported as a failure
  // of kiv.
  if (std::system("genhtml --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no genhtml (lcov)";
  ASSERT_EQ(Replay("--coverage=" + Path("cov.info")).Status, 0);
  const std::string command = "genhtml --quiet " + Path("cov.info") + " --output-directory " +
                              Path("html") + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(ReadText(Path("html/index.html")).find("42.9"), std::string::npos);
}

TEST_F(Coverage, WithoutTheOptionOnlyTheTurnsAreReported) {
  // Replay has to pass some option on; with --trace the standard output must still hold nothing
  // but the count line.
  const ToolResult r = Replay("--trace");
  EXPECT_EQ(r.Out, "4 turn(s), 0 differ\n");
}

}  // namespace
}  // namespace kiv::test
