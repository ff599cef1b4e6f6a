// Hostile inputs through the exports, each with a generous bound on time and
// memory asserted, so that a hang or a runaway allocation fails here rather
// than in a host: a 10 MB utterance, a million nested braces, a data file of
// a million lines and one of a 50 MB line, a hundred characters at once,
// invalid code page 932 in every kind of file, enciphered files cut short,
// oversized and unreadable variables files, an unreadable result file.
// (Random scripts, random data and variables files, self-reproducing values
// and long operands have their own tests in the script, data and robustness
// suites.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Host.h"
#include "character/CharacterFolder.h"
#include "support/ResourceBounds.h"
#include "support/TestSupport.h"

namespace {

using kiv::test::Library;
using kiv::test::Pairs;
using kiv::test::SecondsBound;
using kiv::test::Stopwatch;
using kiv::test::TempDir;
namespace fs = std::filesystem;

constexpr double kMemoryBoundMb = 2048;

class HostileInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lib.Valid()) << dlerror(); }
  void TearDown() override {
    EXPECT_LT(kiv::test::PeakResidentMb(), kMemoryBoundMb) << "peak resident memory";
  }

  std::string Path(const std::string& file) const { return (dir.Path() / file).string(); }
  int32_t LoadFull() {
    kiv::test::WriteFullCharacter(dir);
    return lib.Load(Path("tess.chr"));
  }

  Library lib;
  TempDir dir;
};

TEST_F(HostileInputTest, TenMegabyteUtterance) {
  const int32_t id = LoadFull();
  ASSERT_NE(id, 0);
  std::string huge;
  while (huge.size() < 10'000'000) huge += kiv::test::Ansi("天気はどう？ HELLO ねこ 12 ");
  Stopwatch watch;
  const auto answer = lib.AskThink(id, huge, KIV_ALL_DATA);
  ASSERT_TRUE(answer.Text.has_value());
  const auto expanded = lib.Expand(id, huge);
  ASSERT_TRUE(expanded.Text.has_value());
  EXPECT_EQ(expanded.Text->size(), huge.size()) << "a text without tags comes back whole";
  EXPECT_LT(watch.Seconds(), SecondsBound(20));
  EXPECT_EQ(lib.UnloadCharacter(id), 0);
}

TEST_F(HostileInputTest, AMillionNestedBraces) {
  const int32_t id = LoadFull();
  ASSERT_NE(id, 0);
  const std::string open(1'000'000, '{'), close(1'000'000, '}');
  Stopwatch watch;
  for (const std::string& script :
       {open + "BR" + close, open, close, open + "MEMO60:x" + close + "{MEMO60}",
        "{IF" + open + "TRUE" + close + "|a|b}"}) {
    const auto result = lib.Expand(id, script);
    ASSERT_TRUE(result.Text.has_value());
    EXPECT_LE(result.Text->size(), script.size() + 20'000'000);
  }
  EXPECT_LT(watch.Seconds(), SecondsBound(20));
  EXPECT_EQ(lib.UnloadCharacter(id), 0);
}

// Loading the data, every kind of data set asked, and the release.
TEST_F(HostileInputTest, AMillionLinesAndOneLineOf50MB) {
  if (kiv::test::kUnderSanitizer)
    GTEST_SKIP() << "a million entries take minutes under the sanitizers; the normal build "
                    "runs this, the robustness suites cover the same code with small files";
  std::string lines;
  lines.reserve(30'000'000);
  for (int i = 0; i < 1'000'000; ++i)
    lines += "W" + std::to_string(i) + (i % 3 ? "[あ-ん]?" : "") + ",answer_" + std::to_string(i) +
             "\r\n";
  dir.WriteBytes("b.txt", lines);
  dir.WriteBytes("c.txt", std::string(50'000'000, 'x') + "\r\n");
  dir.WriteBytes("k.txt", lines);
  kiv::test::WriteCharacter(dir, "big.chr",
                            {{"version", "210"},
                             {"name", "Big"},
                             {"dataa2", "b.txt"},
                             {"datab2", "b.txt"},
                             {"datac1", "c.txt"},
                             {"datac2", "k.txt"}});
  Stopwatch watch;
  const int32_t id = lib.Load(Path("big.chr"));
  ASSERT_NE(id, 0);
  for (const char* said : {"W999999", "w12345あ", "nothing", ""}) {
    const auto answer = lib.AskThink(id, said, KIV_ALL_DATA);
    ASSERT_TRUE(answer.Text.has_value());
  }
  // "W9", "W99", ... "W999999" all match; every answer is one of theirs.
  const auto answer = lib.AskThink(id, "W999999", KIV_DATAB2);
  ASSERT_TRUE(answer.Text.has_value());
  EXPECT_EQ(answer.Text->rfind("answer_9", 0), 0u) << *answer.Text;
  EXPECT_EQ(lib.UnloadCharacter(id), 0);
  EXPECT_LT(watch.Seconds(), SecondsBound(120));
}

TEST_F(HostileInputTest, AHundredCharactersAtOnce) {
  kiv::test::WriteFullCharacter(dir);
  Stopwatch watch;
  std::vector<int32_t> ids;
  for (int i = 0; i < 100; ++i) {
    const std::string file = "tess" + std::to_string(i) + ".chr";
    fs::copy_file(dir.Path() / "tess.chr", dir.Path() / file);
    ids.push_back(lib.Load(Path(file)));
    ASSERT_NE(ids.back(), 0);
  }
  for (int32_t id : ids) {
    ASSERT_TRUE(lib.AskThink(id, kiv::test::Ansi("天気"), KIV_ALL_DATA).Text.has_value());
    ASSERT_TRUE(lib.Expand(id, "{MEMO55:{TURN}}").Text.has_value());
  }
  for (int32_t id : ids) EXPECT_EQ(lib.UnloadCharacter(id), 0);
  for (int i = 0; i < 100; ++i)
    EXPECT_TRUE(fs::exists(dir.Path() / "data" / ("tess" + std::to_string(i) + ".tvs")));
  EXPECT_LT(watch.Seconds(), SecondsBound(30));
}

// Lone lead bytes, a lead byte before a line break or at the very end, an
// unassigned pair, stray trail bytes: in the character file, in a data file
// of each kind, in the variables file and in the result file.
const std::string kInvalid = "\x82\r\n\x81,\x80\xa0\xfd\xff\x85\x40\"\x82";

TEST_F(HostileInputTest, InvalidCodePageInEveryFileKind) {
  kiv::test::WriteFullCharacter(dir);
  const std::vector<std::string> files = {"c1.txt", "c2.txt", "a1.txt", "a2.txt", "b1.txt",
                                          "b2.txt", "b3.txt", "k1.txt", "k2.txt", "tess.tvs"};
  Stopwatch watch;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string bytes = "x" + kInvalid + "," + kInvalid + "," + kInvalid + "\r\n" + kInvalid;
    dir.WriteBytes("data/" + file, bytes);
    const int32_t id = lib.Load(Path("tess.chr"));
    ASSERT_NE(id, 0);
    EXPECT_TRUE(lib.AskThink(id, kInvalid, KIV_ALL_DATA).Text.has_value());
    EXPECT_TRUE(lib.Expand(id, kInvalid + "{MEMO50:" + kInvalid + "}{MEMO50}").Text.has_value());
    dir.WriteBytes("data/Result.txt", kInvalid);
    EXPECT_TRUE(lib.Expand(id, "{RESULT}").Text.has_value());
    EXPECT_EQ(lib.UnloadCharacter(id), 0);
    kiv::test::WriteFullCharacter(dir);  // the next file kind on a sound character
  }
  // The character file itself: keys, values and file lists.
  for (const Pairs& pairs : std::vector<Pairs>{
           {{"version", "210"}, {"name", kInvalid}, {"datac2", "k.txt"}},
           {{"version", "210"}, {"name", "N"}, {"folder", kInvalid}, {"datac2", "k.txt"}},
           {{"version", "210"}, {"name", "N"}, {"datac2", "k.txt," + kInvalid}},
           {{"version", kInvalid}, {"name", "N"}, {"datac2", "k.txt"}},
           {{kInvalid, kInvalid}, {"version", "210"}, {"name", "N"}, {"datac2", "k.txt"}}}) {
    dir.WriteLines("k.txt", {"c"});
    std::vector<std::string> lines;
    for (const auto& [key, value] : pairs) lines.insert(lines.end(), {key, value});
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    dir.WriteBytes("odd.chr", bytes);
    const int32_t id = lib.Load(Path("odd.chr"));
    if (id != 0) {
      EXPECT_TRUE(lib.Get(id, "characterfile.name").Text.has_value());
      EXPECT_EQ(lib.UnloadCharacter(id), 0);
    }
  }
  EXPECT_LT(watch.Seconds(), SecondsBound(20));
}

// Every prefix of an enciphered file up to its header and first line, as a
// data file and as the variables file: the character loads (a data file cut
// inside its header holds no entries; a variables file cut short leaves the
// slots cleared) and answers.
TEST_F(HostileInputTest, EncipheredFilesCutShort) {
  const std::string file = kiv::test::EncipheredFile({"text,answer", "more"}, "a longer key");
  const size_t upTo = file.find("\r\n", file.find("\r\n") + 2) + 2;
  Stopwatch watch;
  for (const char* target : {"data/b2.txt", "data/tess.tvs"}) {
    for (size_t length = 0; length <= upTo; ++length) {
      SCOPED_TRACE(std::string(target) + " cut to " + std::to_string(length));
      kiv::test::WriteFullCharacter(dir);
      dir.WriteBytes(target, file.substr(0, length));
      const int32_t id = lib.Load(Path("tess.chr"));
      ASSERT_NE(id, 0);
      EXPECT_TRUE(lib.AskThink(id, "TEXT", KIV_ALL_DATA).Text.has_value());
      EXPECT_EQ(lib.UnloadCharacter(id), 0);
    }
  }
  EXPECT_LT(watch.Seconds(), SecondsBound(30));
}

TEST_F(HostileInputTest, OversizedVariablesFile) {
  kiv::test::WriteFullCharacter(dir);
  std::vector<std::string> lines = kiv::test::PlainVariables({{0, "first"}, {50, "2.5"}});
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  for (int i = 0; i < 200'000; ++i) bytes += std::string(100, 'v') + "\r\n";
  bytes += std::string(20'000'000, 'w');
  dir.WriteBytes("data/tess.tvs", bytes);
  Stopwatch watch;
  const int32_t id = lib.Load(Path("tess.chr"));
  ASSERT_NE(id, 0);
  EXPECT_EQ(lib.Expand(id, "{MEMO50}|{COUNT50}").Text, "first|2.5");
  EXPECT_EQ(lib.UnloadCharacter(id), 0);
  EXPECT_LT(watch.Seconds(), SecondsBound(20));
  EXPECT_LT(fs::file_size(dir.Path() / "data" / "tess.tvs"), 10'000u) << "rewritten at 151 lines";
}

// A variables file that exists but cannot be read (a folder in its place;
// unlike file permissions this holds for every user) fails the load.
TEST_F(HostileInputTest, UnreadableVariablesFileFailsTheLoad) {
  kiv::test::WriteFullCharacter(dir);
  fs::create_directories(dir.Path() / "data" / "tess.tvs");
  EXPECT_EQ(lib.Load(Path("tess.chr")), 0);
}

// A result file that cannot be read gives the empty value and changes
// nothing else.
TEST_F(HostileInputTest, UnreadableResultFile) {
  const int32_t id = LoadFull();
  ASSERT_NE(id, 0);
  fs::create_directories(dir.Path() / "data" / "Result.txt");
  const auto result = lib.Expand(id, "{MEMO51:x}[{RESULT}]{MEMO51}");
  ASSERT_TRUE(result.Text.has_value());
  EXPECT_NE(result.Text->find("[{RESULT}]x"), std::string::npos) << *result.Text;
  EXPECT_TRUE(fs::is_directory(dir.Path() / "data" / "Result.txt"));
  EXPECT_EQ(lib.UnloadCharacter(id), 0);
}

}  // namespace
