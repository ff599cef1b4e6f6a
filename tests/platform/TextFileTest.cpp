#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Errors.h"
#include "platform/TextFile.h"
#include "support/TestSupport.h"

namespace kiv::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(SplitLines, LineBreaksAndEnd) {
  struct Case {
    std::string bytes;
    TStringList lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR are two breaks
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\r\n\r\n", {"a", ""}},
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
      {std::string("\0abc", 4), {}},
      {"\x82\xA0\r\n\x83\x5C", {"\x82\xA0", "\x83\x5C"}},  // trail bytes are no breaks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(SplitLines(c.bytes), c.lines);
  }
}

class TextFileTest : public testing::Test {
 protected:
  TempDir dir;

  // Names of the files in the folder, to see that no temporary is left.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(TextFileTest, ReadsLinesOfAFile) {
  dir.WriteBytes("a.txt", "one\r\ntwo\nthree");
  EXPECT_EQ(ReadLines(dir.File("a.txt")), (TStringList{"one", "two", "three"}));
}

TEST_F(TextFileTest, ReadsAJapaneseFileName) {
  dir.WriteBytes("日本語 名前.txt", "x\r\n");
  EXPECT_EQ(ReadLines(dir.File("日本語 名前.txt")), TStringList{"x"});
}

TEST_F(TextFileTest, ReadOfMissingFileOrFolderFails) {
  EXPECT_THROW(ReadLines(dir.File("missing.txt")), EFileError);
  fs::create_directory(dir.Path() / "folder");
  EXPECT_THROW(ReadLines(dir.File("folder")), EFileError);
}

TEST_F(TextFileTest, WriteEndsEveryLineWithCrLf) {
  WriteLines(dir.File("w.txt"), {"a", "", "\x82\xA0"});
  EXPECT_EQ(dir.ReadBytes("w.txt"), "a\r\n\r\n\x82\xA0\r\n");
  WriteLines(dir.File("empty.txt"), {});
  EXPECT_EQ(dir.ReadBytes("empty.txt"), "");
  EXPECT_TRUE(fs::exists(dir.Path() / "empty.txt"));
}

TEST_F(TextFileTest, WriteReplacesOldContentAndRoundTrips) {
  dir.WriteBytes("w.txt", "a much longer previous content\r\nsecond\r\nthird\r\n");
  const TStringList lines = {"new", "  blanks kept  ", "\x83\x5C"};
  WriteLines(dir.File("w.txt"), lines);
  EXPECT_EQ(ReadLines(dir.File("w.txt")), lines);
  EXPECT_EQ(Entries(), std::vector<std::string>{"w.txt"});
}

TEST_F(TextFileTest, ReplacedFileKeepsItsPermissions) {
  dir.WriteBytes("w.txt", "old\r\n");
  fs::permissions(dir.Path() / "w.txt", fs::perms::owner_read | fs::perms::owner_write);
  WriteLines(dir.File("w.txt"), {"new"});
  EXPECT_EQ(fs::status(dir.Path() / "w.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TextFileTest, WriteUnderBackslashPathReachesTheFolder) {
  fs::create_directory(dir.Path() / "sub");
  WriteLines(dir.File("sub") + u"\\f.txt", {"x"});
  EXPECT_EQ(dir.ReadBytes("sub/f.txt"), "x\r\n");
}

TEST_F(TextFileTest, FailedWriteKeepsOldFileAndLeavesNoTemporary) {
  // A target that is a non-empty folder: the rename is refused.
  dir.WriteBytes("target/inside.txt", "keep\r\n");
  EXPECT_THROW(WriteLines(dir.File("target"), {"new"}), EFileError);
  EXPECT_EQ(dir.ReadBytes("target/inside.txt"), "keep\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"target"});

  // A folder that is a regular file: the temporary cannot even be created.
  dir.WriteBytes("plain", "old\r\n");
  EXPECT_THROW(WriteLines(dir.File("plain/x.txt"), {"new"}), EFileError);
  EXPECT_EQ(dir.ReadBytes("plain"), "old\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"plain", "target"}));
}

TEST_F(TextFileTest, WritesAFileWithTheLongestName) {
  const std::string name(255, 'n');
  WriteLines(dir.File(name), {"x"});
  EXPECT_EQ(dir.ReadBytes(name), "x\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{name});
}

TEST_F(TextFileTest, WriteIntoMissingFolderFails) {
  EXPECT_THROW(WriteLines(dir.File("no/such/f.txt"), {"x"}), EFileError);
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
}  // namespace kiv::platform
