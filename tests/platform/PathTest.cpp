/*
 * Pins down how paths in UTF-16, with either kind of slash, are converted, split and joined, and
 * how the file helpers see a real folder through them. Most string cases are tables of input and
 * expected text, compared row by row under a trace that names the row. The last two tests build a
 * temporary folder and use Japanese names, so they also depend on the conversion to a native path.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Path.h"
#include "support/TestSupport.h"

namespace kiv::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::U;
using test::Utf8;

TEST(Path, Delimiters) {
  EXPECT_EQ(PathDelim, u'/');
  EXPECT_TRUE(IsPathDelimiter(u'/'));
  EXPECT_TRUE(IsPathDelimiter(u'\\'));
  EXPECT_FALSE(IsPathDelimiter(u':'));
  EXPECT_FALSE(IsPathDelimiter(U("＼")[0]));  // the full-width backslash is a letter
}

TEST(Path, ToUtf8KeepsEveryCharacter) {
  // An unpaired surrogate has no UTF-8 form and becomes U+FFFD, the bytes EF BF BD, while the x
  // after it survives. A proper pair gives one sequence of four bytes.
  const std::pair<std::u16string, std::string> cases[] = {
      {u"", ""},
      {u"a\\b/c", "a\\b/c"},  // separators are not touched here
      {u"\u00E9", "\xC3\xA9"},
      {u"\u3042", "\xE3\x81\x82"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, u'\xDC00') + u"x", "\xEF\xBF\xBDx"},  // lone low surrogate
      {std::u16string(1, u'\xD800') + u"x", "\xEF\xBF\xBDx"},  // lone high surrogate
  };
  for (const auto& [text, utf8] : cases) {
    SCOPED_TRACE(utf8);
    EXPECT_EQ(ToUtf8(text), utf8);
  }
}

TEST(Path, ToNativePathIsUtf8WithSlashes) {
  EXPECT_EQ(ToNativePath(u"a\\b/c"), "a/b/c");
  EXPECT_EQ(ToNativePath(U("キャラ\\データ.txt")), "キャラ/データ.txt");
  EXPECT_EQ(ToNativePath(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToNativePath(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
  EXPECT_EQ(ToNativePath(u""), "");
}

struct PartsCase {
  std::u16string path, folder, name;
};

TEST(Path, FolderAndNameParts) {
  // The cut falls after the last delimiter of either kind, so folder and name put together give
  // the path back: sub\x/y.txt splits into sub\x/ and y.txt.
  const PartsCase cases[] = {
      {u"/a/b/c.txt", u"/a/b/", u"c.txt"},
      {u"c:\\chara\\alice.txt", u"c:\\chara\\", u"alice.txt"},
      {u"sub\\x/y.txt", u"sub\\x/", u"y.txt"},
      {u"name.txt", u"", u"name.txt"},
      {u"folder/", u"folder/", u""},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.path));
    EXPECT_EQ(ExtractFilePath(c.path), c.folder);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
  }
}

TEST(Path, ChangeFileExt) {
  struct Case {
    std::u16string path, ext, result;
  };
  // Only the last dot of the last part counts: alice.tar.gz loses just .gz. A name without a dot
  // gets the extension added, and an empty extension strips the old one.
  const Case cases[] = {
      {u"/c/alice.txt", u".tvs", u"/c/alice.tvs"},
      {u"/c/alice.tar.gz", u".tvs", u"/c/alice.tar.tvs"},
      {u"/c/alice", u".tvs", u"/c/alice.tvs"},
      {u"/c.d/alice", u".tvs", u"/c.d/alice.tvs"},  // a dot in a folder does not count
      {u"c.d\\alice", u".tvs", u"c.d\\alice.tvs"},
      {u"/c/alice.txt", u"", u"/c/alice"},
      {u"alice.", u".x", u"alice.x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.path));
    EXPECT_EQ(ChangeFileExt(c.path, c.ext), c.result);
  }
}

TEST(Path, IncludeTrailingPathDelimiter) {
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"sub"), u"sub/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"sub/"), u"sub/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"sub\\"), u"sub\\");
  // A slash added to an empty path would turn a relative path into the root folder.
  EXPECT_EQ(IncludeTrailingPathDelimiter(u""), u"");
}

TEST(Path, FileExistsAndDeleteFile) {
  TempDir dir;
  dir.WriteBytes("データ/a.txt", "x");
  // The backslash has to be converted before the file system is asked, or the name would be sought
  // as one odd file name.
  const std::u16string file = dir.File("データ") + u"\\a.txt";
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(dir.File("データ")));  // a folder is no file
  EXPECT_FALSE(FileExists(dir.File("missing.txt")));
  EXPECT_FALSE(FileExists(u""));

  EXPECT_FALSE(DeleteFile(dir.File("データ")));
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(DeleteFile(file));
  EXPECT_TRUE(fs::exists(dir.Path() / "データ"));
}

TEST(Path, ListFileNamesGivesTheFilesSorted) {
  TempDir dir;
  dir.WriteBytes("データ/b.txt", "x");
  dir.WriteBytes("データ/a.txt", "x");
  dir.WriteBytes("データ/sub/c.txt", "x");  // in a subfolder: not listed
  // b.txt is made first, so the expected order differs from the order of creation.
  EXPECT_EQ(ListFileNames(dir.File("データ")), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_TRUE(ListFileNames(dir.File("missing")).empty());
}

}  // namespace
}  // namespace kiv::platform
