/*
 * Reads small key/value text files through TCharacterFile and checks the lookups, the data folder
 * derived from them, and the test that tells a character file from other text. A file is a plain
 * run of lines taken in pairs, a key and then its value. Except where a missing file is the
 * subject, each test first writes its file into the fixture's temporary directory and then opens
 * it by the returned path. Expected folders are built from that same directory, so no result
 * depends on where it lies.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Errors.h"
#include "Utils/CharacterFile.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::TempDir;
using test::U;

class CharacterFileTest : public testing::Test {
 protected:
  TempDir dir;

  // Calls without a name share one file, so a loop has to finish reading a case before it writes
  // the next.
  std::u16string Write(const std::vector<std::string>& lines,
                       const std::string& name = "alice.txt") {
    dir.WriteLines(name, lines);
    return dir.File(name);
  }
  // The path of an empty name ends in a separator, so expected values can be appended to it
  // directly.
  std::u16string Folder() const { return dir.File(""); }
};

TEST_F(CharacterFileTest, KeysIgnoreCaseAndDataFolderFollowsFolder) {
  const auto path = Write({"NAME", "Alice", "Folder", "data", "Version", "210"});
  TCharacterFile file(path);
  EXPECT_EQ(file.ReadValue(u"name"), u"Alice");
  EXPECT_EQ(file.ReadValue(u"NAME"), u"Alice");
  EXPECT_EQ(file.ReadValue(u"VeRsIoN"), u"210");
  EXPECT_EQ(file.ReadValue(u"missing"), u"");
  // The folder value is relative to the character file's own directory, not to the working
  // directory.
  EXPECT_EQ(file.DataFolder(), Folder() + u"data/");
  EXPECT_EQ(file.ExpandPath(u"alice.tvs"), Folder() + u"data/alice.tvs");
}

TEST_F(CharacterFileTest, DataFolderForEachFolderValue) {
  struct Case {
    std::string folder;
    std::u16string dataFolder;  // after the character file's own folder
  };
  // A value that already ends in a slash of either kind is kept as written. Otherwise "/" is
  // added, even after inner backslashes: "sub\inner" becomes "sub\inner/". An empty value adds
  // nothing and leaves the file's own folder.
  const Case cases[] = {
      {"sub", u"sub/"},
      {"sub/", u"sub/"},
      {"sub\\", u"sub\\"},
      {"", u""},
      {"sub\\inner", u"sub\\inner/"},
      {"データ", U("データ/")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    TCharacterFile file(Write({"name", "Alice", "folder", c.folder}));
    EXPECT_EQ(file.DataFolder(), Folder() + c.dataFolder);
  }
}

TEST_F(CharacterFileTest, PairsAreTakenAsTheyStand) {
  // Position alone decides what is a key: these eleven lines make five pairs and one key left
  // over.
  const auto path = Write({
      "name ", "trailing blank key",      // a stray blank: not "name"
      "name", "  first  ",                // values keep their blanks
      "NAME", "second",                   // the first occurrence wins
      "", "empty key", "名前", "キャラ",  // only ASCII letters change case
      "odd",                              // a last line without a value
  });
  TCharacterFile file(path);
  EXPECT_EQ(file.ReadValue(u"name"), u"  first  ");
  EXPECT_EQ(file.ReadValue(u"name "), u"trailing blank key");
  EXPECT_EQ(file.ReadValue(u""), u"empty key");
  EXPECT_EQ(file.ReadValue(U("名前")), U("キャラ"));
  EXPECT_EQ(file.ReadValue(u"odd"), u"");
}

TEST_F(CharacterFileTest, FullWidthLettersAreNotFolded) {
  TCharacterFile file(Write({"ＮＡＭＥ", "x"}));
  EXPECT_EQ(file.ReadValue(U("ＮＡＭＥ")), u"x");
  EXPECT_EQ(file.ReadValue(U("ｎａｍｅ")), u"");
}

TEST_F(CharacterFileTest, LineBreaksOfEveryKind) {
  // The size is passed explicitly to keep the embedded NUL and drop only the literal's terminator.
  // Were that NUL a line break, "extra" would get the value "name"; the empty answer below rules
  // that out.
  static const char kBytes[] = "name\rBob\nfolder\r\nd\r\nextra\0name\r\nX";
  dir.WriteBytes("mixed.txt", std::string(kBytes, sizeof kBytes - 1));
  TCharacterFile file(dir.File("mixed.txt"));
  EXPECT_EQ(file.ReadValue(u"name"), u"Bob");
  EXPECT_EQ(file.ReadValue(u"folder"), u"d");
  EXPECT_EQ(file.ReadValue(u"extra"), u"");
}

TEST_F(CharacterFileTest, MissingFileGivesAnEmptyObject) {
  TCharacterFile file(dir.File("missing.txt"));
  EXPECT_EQ(file.ReadValue(u"name"), u"");
  EXPECT_EQ(file.DataFolder(), u"");
  // With no data folder to put in front, the name comes back unchanged.
  EXPECT_EQ(file.ExpandPath(u"a.txt"), u"a.txt");
  TCharacterFile folder(dir.File(""));  // a folder is no character file
  EXPECT_EQ(folder.DataFolder(), u"");
}

TEST_F(CharacterFileTest, OneLineHasNoKeys) {
  TCharacterFile file(Write({"name"}));
  EXPECT_EQ(file.ReadValue(u"name"), u"");
  // This file exists, so unlike a missing one it falls back to its own folder.
  EXPECT_EQ(file.DataFolder(), Folder());
}

TEST_F(CharacterFileTest, IsCharacterFile) {
  struct Case {
    std::vector<std::string> lines;
    bool valid;
  };
  // One non-empty value under "name" or "folder" is enough; the keys alone, or other keys, are
  // not.
  const Case cases[] = {
      {{"name", "Alice", "folder", "data"}, true},
      {{"name", "Alice"}, true},
      {{"folder", "data"}, true},
      {{"version", "210"}, false},
      {{"name", "", "folder", ""}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.lines));
    EXPECT_EQ(IsCharacterFile(Write(c.lines)), c.valid);
  }
  EXPECT_FALSE(IsCharacterFile(dir.File("missing.txt")));
}

}  // namespace
}  // namespace kiv
