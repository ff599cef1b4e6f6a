#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Errors.h"
#include "Utils/TextUtils.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::U;
using test::Utf8;

struct TTextCase {
  const char* Input;
  const char* Expected;
};

TEST(NormalizeText, FoldsOnlyTheTableUnits) {
  const TTextCase cases[] = {
      {"", ""},
      {"ａｂｃ１２３　ＸＹＺ", "ABC123 XYZ"},
      {"{endofdata}", "{ENDOFDATA}"},
      {"｛ＰＲＩＯＲ｝", "{PRIOR}"},
      {"ひらがなカタカナ漢字ｶﾀｶﾅ", "ひらがなカタカナ漢字ｶﾀｶﾅ"},
      {"ABC 0-9 ~\"", "ABC 0-9 ~\""},
      // The code page 932 forms of quotes, yen sign and overline fold; the
      // full-width look-alikes they stand in for do not.
      {"”’￥￣", "\"'\\~"},
      {"～＂＇＼", "～＂＇＼"},
      {"！＃＄％＆（）＊＋，－．／：；＜＝＞？＠［］＾＿｀｛｜｝", "!#$%&()*+,-./:;<=>?@[]^_`{|}"},
      {"こんにちは、ｋｉｖ！", "こんにちは、KIV!"},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Input);
    EXPECT_EQ(Utf8(NormalizeText(U(c.Input))), c.Expected);
  }
}

// Over every UTF-16 unit: exactly the 121 sources change, each to printable
// ASCII, and a second pass changes nothing.
TEST(NormalizeText, WholeRangeIsStableAndMapsToAscii) {
  std::u16string all;
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) all.push_back(char16_t(unit));
  const std::u16string once = NormalizeText(all);
  ASSERT_EQ(once.size(), all.size());
  int changed = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (once[i] == all[i]) continue;
    ++changed;
    EXPECT_TRUE(once[i] >= 0x20 && once[i] <= 0x7E) << std::hex << i;
  }
  EXPECT_EQ(changed, 121);
  EXPECT_EQ(NormalizeText(once), once);
}

TEST(BooleanText, WritesCapitalisedWords) {
  EXPECT_EQ(BooleanToText(true), u"True");
  EXPECT_EQ(BooleanToText(false), u"False");
  EXPECT_TRUE(TextToBoolean(BooleanToText(true)));
  EXPECT_FALSE(TextToBoolean(BooleanToText(false)));
}

TEST(BooleanText, ReadsTrueWordsAndNonZeroIntegers) {
  const struct {
    const char* Text;
    bool Expected;
  } cases[] = {
      {"TRUE", true},
      {"true", true},
      {"tRuE", true},
      {"ｔｒｕｅ", true},
      {"1", true},
      {"-3", true},
      {" 7", true},
      {"$10", true},
      {"0x1f", true},
      {"x1", true},
      {"X1", true},
      {"$FFFFFFFF", true},
      {"FALSE", false},
      {"0", false},
      {"", false},
      {"yes", false},
      {"7 ", false},
      {"１", false},
      {"0x0", false},
      {" true", false},
      {"$", false},
      {"1.0", false},
      {"99999999999", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TextToBoolean(U(c.Text)), c.Expected);
  }
}

struct TFieldCase {
  const char* Text;
  int Count;
  int Index;
  const char* Field;
};

TEST(Fields, CountAndGetWithVerticalLine) {
  const TFieldCase cases[] = {
      {"", 0, 0, ""},
      {"abc", 1, 0, "abc"},
      {"abc", 1, 1, ""},
      {"a|b|", 3, 1, "b"},
      {"a|b|", 3, 2, ""},
      {"a|b|c", 3, 2, "c"},
      {"a|b|c", 3, 3, ""},
      {"a|b|c", 3, -1, ""},
      {"a||b", 3, 1, ""},
      {"a||b", 3, 2, "b"},
      {"|", 2, 0, ""},
      {"ポイント|ほか", 2, 0, "ポイント"},
      {"ポイント|ほか", 2, 1, "ほか"},
      {"x|y", 2, 2000000000, ""},
  };
  for (const TFieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " #" + std::to_string(c.Index));
    EXPECT_EQ(CountFields(U(c.Text), u'|'), c.Count);
    EXPECT_EQ(Utf8(GetField(U(c.Text), u'|', c.Index)), c.Field);
  }
}

TEST(Fields, TakeFieldCutsOneFieldAndItsDelimiter) {
  std::u16string text = u"a|b||c";
  const char16_t* expected[] = {u"a", u"b", u"", u"c", u"", u""};
  const char16_t* rest[] = {u"b||c", u"|c", u"c", u"", u"", u""};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(TakeField(text, u'|'), expected[i]);
    EXPECT_EQ(text, rest[i]);
  }
}

TEST(ExpandDigitWildcard, NumberSignBecomesDigitClassUnlessEscaped) {
  const TTextCase cases[] = {
      {"", ""},           {"##時", "[0-9][0-9]時"}, {"\\#1", "#1"},
      {"ソ#", "ソ[0-9]"}, {"a#b\\#c", "a[0-9]b#c"}, {"\\\\#", "\\#"},
      {"[0-9]", "[0-9]"}, {"\\[0-9]", "#"},         {"時間", "時間"},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Input);
    EXPECT_EQ(Utf8(ExpandDigitWildcard(U(c.Input))), c.Expected);
  }
}

TEST(LowerCaseAscii, LowersOnlyAsciiCapitals) {
  const TTextCase cases[] = {
      {"", ""},
      {"ABC xyz 123", "abc xyz 123"},
      {"@[`{", "@[`{"},
      {"ＡＢＣ漢字Ｚ", "ＡＢＣ漢字Ｚ"},
      {"Hello, World!", "hello, world!"},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Input);
    EXPECT_EQ(Utf8(LowerCaseAscii(U(c.Input))), c.Expected);
  }
}

class ReadFirstLineAndDeleteTest : public ::testing::Test {
 protected:
  bool Exists(const std::string& name) const { return std::filesystem::exists(FDir.Path() / name); }
  test::TempDir FDir;
};

TEST_F(ReadFirstLineAndDeleteTest, MissingFileGivesEmptyText) {
  EXPECT_EQ(ReadFirstLineAndDelete(FDir.File("Result.txt")), u"");
}

TEST_F(ReadFirstLineAndDeleteTest, ReturnsFirstLineAndRemovesFile) {
  const struct {
    const char* Bytes;
    const char* Line;
  } cases[] = {
      {"first\r\nsecond\r\nthird\r\n", "first"},
      {"only", "only"},
      {"lf\nsecond", "lf"},
      {"cr\rsecond", "cr"},
      {"", ""},
      {"\r\nsecond", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    FDir.WriteBytes("Result.txt", c.Bytes);
    EXPECT_EQ(Utf8(ReadFirstLineAndDelete(FDir.File("Result.txt"))), c.Line);
    EXPECT_FALSE(Exists("Result.txt"));
  }
}

TEST_F(ReadFirstLineAndDeleteTest, ConvertsFromCodePage932) {
  FDir.WriteLines("Result.txt", {"晴れ、２０度", "明日"});
  EXPECT_EQ(Utf8(ReadFirstLineAndDelete(FDir.File("Result.txt"))), "晴れ、２０度");
}

TEST_F(ReadFirstLineAndDeleteTest, UnreadableFileRaisesAndStays) {
  FDir.WriteBytes("Result.txt", "busy\r\n");
  const std::filesystem::path path = FDir.Path() / "Result.txt";
  chmod(path.c_str(), 0);
  if (std::ifstream(path).is_open()) GTEST_SKIP() << "permissions do not stop this user reading";
  EXPECT_THROW(ReadFirstLineAndDelete(FDir.File("Result.txt")), EFileError);
  EXPECT_TRUE(Exists("Result.txt"));
  chmod(path.c_str(), 0600);
}

}  // namespace
}  // namespace kiv
