// kiv encrypt and kiv decrypt: the round trip, a file the engine reads, and
// the three refusals (already enciphered, plain, another header key).
#include <gtest/gtest.h>

#include "RunTool.h"
#include "ToolFixture.h"

namespace kiv::test {
namespace {

// Tests the two commands through the files they leave behind: a test writes its input into its own
// temporary folder, runs the tool, and compares bytes, messages and exit status. An encrypt run
// that later steps build on is asserted, so that decrypt or chat does not go on with a file that
// was never written. The tests of refused files also check that no output file appears.
class Crypt : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (FDir.Path() / name).string(); }
  TempDir FDir;
};

TEST_F(Crypt, RoundTripGivesTheLinesBack) {
  FDir.WriteLines("plain.txt", {"こんにちは,やあ", "{PRIOR},-", "ね,ね？"});
  ASSERT_EQ(RunKiv({"encrypt", "ひみつ", Path("plain.txt"), Path("enc.txt")}).Status, 0);
  const std::string enciphered = FDir.ReadBytes("enc.txt");
  EXPECT_TRUE(enciphered.starts_with("encrypted"));
  // The search uses the greeting in the data file's own encoding. As a UTF-8 literal it would not
  // be found even in plain.txt, and the check would pass for any output.
  EXPECT_EQ(enciphered.find(Ansi("こんにちは")), std::string::npos);
  // No key is passed to decrypt: what it needs has to come from the enciphered file itself and the
  // header key that both runs share.
  ASSERT_EQ(RunKiv({"decrypt", Path("enc.txt"), Path("back.txt")}).Status, 0);
  EXPECT_EQ(FDir.ReadBytes("back.txt"), FDir.ReadBytes("plain.txt"));
}

TEST_F(Crypt, TheEngineAnswersFromAnEncipheredFile) {
  WriteCharacter(FDir, "c.chr",
                 {{"version", "210"}, {"name", "テスト"}, {"folder", ""}, {"datab2", "enc.txt"}});
  FDir.WriteLines("plain.txt", {"こんにちは,ひみつの答え"});
  // The character lists only enc.txt, so the answer below can't come from plain.txt.
  ASSERT_EQ(RunKiv({"encrypt", "key", Path("plain.txt"), Path("enc.txt")}).Status, 0);
  EXPECT_EQ(RunKiv({"chat", Path("c.chr")}, "こんにちは\n").Out, "テスト: ひみつの答え\n");
}

TEST_F(Crypt, EncryptRefusesAnEncipheredInput) {
  FDir.WriteLines("plain.txt", {"a,b"});
  ASSERT_EQ(RunKiv({"encrypt", "key", Path("plain.txt"), Path("enc.txt")}).Status, 0);
  const ToolResult r = RunKiv({"encrypt", "key", Path("enc.txt"), Path("twice.txt")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "kiv encrypt: " + Path("enc.txt") +
                       " is already enciphered (its first line begins with \"encrypted\"); kiv "
                       "decrypt it first\n");
  EXPECT_FALSE(std::filesystem::exists(FDir.Path() / "twice.txt"));
}

TEST_F(Crypt, DecryptReportsAPlainInput) {
  FDir.WriteLines("plain.txt", {"a,b"});
  const ToolResult r = RunKiv({"decrypt", Path("plain.txt"), Path("out.txt")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "kiv decrypt: " + Path("plain.txt") +
                       " is not enciphered (its first line does not begin with \"encrypted\"); "
                       "nothing to decipher\n");
  EXPECT_FALSE(std::filesystem::exists(FDir.Path() / "out.txt"));
}

TEST_F(Crypt, DecryptReportsAnotherHeaderKey) {
  FDir.WriteLines("plain.txt", {"こんにちは,やあ、元気ですか", "さようなら,またね"});
  // The header key is set for this one run only; the first decrypt run below goes without it and
  // so works with a different one.
  ASSERT_EQ(RunKiv({"encrypt", "ひみつ", Path("plain.txt"), Path("enc.txt")}, "",
                   {"KIV_HEADER_KEY=AnotherKey123"})
                .Status,
            0);
  // The mismatch shows only in the result, which is not valid code page 932 text. A new text or
  // key for this test must keep that true, or this message will not come.
  const ToolResult r = RunKiv({"decrypt", Path("enc.txt"), Path("out.txt")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "kiv decrypt: " + Path("enc.txt") +
                       ": the header does not match the engine's header key (KIV_HEADER_KEY or "
                       "its default): the file deciphers to text that is not code page 932\n");
  EXPECT_FALSE(std::filesystem::exists(FDir.Path() / "out.txt"));
  // With the same header key it deciphers.
  EXPECT_EQ(
      RunKiv({"decrypt", Path("enc.txt"), Path("out.txt")}, "", {"KIV_HEADER_KEY=AnotherKey123"})
          .Status,
      0);
}

// What would only make a file the engine cannot read, or lose the plain
// one, is refused with its reason, and nothing is written.
TEST_F(Crypt, EncryptRefusesWhatWouldMakeNoUsableFile) {
  FDir.WriteLines("plain.txt", {"こんにちは,やあ"});
  FDir.WriteBytes("utf8.txt", "こんにちは,やあ\r\n");
  const std::string plain = Path("plain.txt");
  // The same file under another spelling, so comparing the two path strings would not be enough to
  // refuse it.
  const std::string sameAgain = FDir.Path().string() + "/./plain.txt";
  struct {
    std::vector<std::string> Args;
    std::string Err;
  } cases[] = {
      {{"", plain, Path("out.txt")}, "the key is empty; give any text as the file key"},
      {{"key", Path("utf8.txt"), Path("out.txt")},
       Path("utf8.txt") +
           ":1: the file looks like UTF-8; save it in code page 932 (Shift-JIS); the engine "
           "reads only code page 932 text, nothing is written"},
      {{"key", plain, sameAgain},
       plain + " and " + sameAgain +
           " are the same file; write the enciphered file elsewhere, so that the plain one is "
           "kept"},
  };
  for (auto& c : cases) {
    std::vector<std::string> args{"encrypt"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const ToolResult r = RunKiv(args);
    EXPECT_EQ(r.Status, 1) << c.Err;
    EXPECT_EQ(r.Err, "kiv encrypt: " + c.Err + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(FDir.Path() / "out.txt"));
  // In the third case plain.txt is the output too, so it must still hold its plain text.
  EXPECT_EQ(FDir.ReadBytes("plain.txt").find("encrypted"), std::string::npos);
}

TEST_F(Crypt, WrongNumberOfArguments) {
  // Status 2 marks a wrong call, where a refused file gives 1. The input named here is never
  // created, since the missing argument is what gets reported.
  const ToolResult r = RunKiv({"encrypt", "key", Path("a")});
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err, "kiv encrypt: missing argument (usage: kiv encrypt KEY IN OUT)\n");
}

}  // namespace
}  // namespace kiv::test
