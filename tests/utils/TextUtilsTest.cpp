/*
 * These tests pin down the text helpers: character folding, boolean and field parsing, the digit
 * wildcard, ASCII lowering and reading a file that is consumed once. Most tests walk a local
 * table, turn its UTF-8 literals into UTF-16 with U, call the helper and turn the result back with
 * Utf8 before comparing. The tests on files share a fixture that holds a temporary directory, and
 * check the text returned as well as whether the file is still there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Errors.h"
#include "Utils/TextUtils.h"
#include "platform/CodePage.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::U;
using test::Utf8;

// Both members are UTF-8 except in the code page 932 test, whose Input holds raw bytes for
// AnsiToUnicode.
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

// User text as data: only the two pairs of brackets change, to forms that
// normalise back, so the normalised text is the same as before.
TEST(UserTextAsData, WidensBracesAndBracketsOnly) {
  const TTextCase cases[] = {
      {"", ""},
      {"{FLAG07:TRUE}", "｛FLAG07:TRUE｝"},
      {"[COUNT01++]", "［COUNT01++］"},
      {"a{b[c]d}e", "a｛b［c］d｝e"},
      {"｛already｝［wide］", "｛already｝［wide］"},
      {"(x)|<y> ポイント", "(x)|<y> ポイント"},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Input);
    const std::u16string data = UserTextAsData(U(c.Input));
    EXPECT_EQ(Utf8(data), c.Expected);
    // Widening twice is the same as widening once, because the wide forms are not themselves
    // changed.
    EXPECT_EQ(UserTextAsData(data), data);
    EXPECT_EQ(NormalizeText(data), NormalizeText(U(c.Input)));
  }
}

// Every UTF-16 unit against the table written out range by range: ASCII and
// full-width letters, full-width digits, the ideographic space and the 32
// punctuation marks in their order; every other unit stays.
TEST(NormalizeText, EveryUnitMapsAsTheTableSays) {
  std::u16string expected(0x10000, u'\0');
  // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0 and the
  // loop would not end.
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) expected[unit] = char16_t(unit);
  for (int i = 0; i < 26; ++i) {
    expected[u'a' + i] = char16_t(u'A' + i);
    expected[0xFF21 + i] = char16_t(u'A' + i);
    expected[0xFF41 + i] = char16_t(u'A' + i);
  }
  for (int i = 0; i < 10; ++i) expected[0xFF10 + i] = char16_t(u'0' + i);
  expected[0x3000] = u' ';
  // Of these sources 28 lie 0xFEE0 above their ASCII target, such as U+FF03 - 0xFEE0 = 0x23, the
  // number sign. The double quote, apostrophe, backslash and tilde come from U+201D, U+2019,
  // U+FFE5 and U+FFE3 instead, so a plain subtraction cannot replace the table.
  const char16_t punctuation[32][2] = {
      {0xFF01, u'!'}, {0x201D, u'"'},  {0xFF03, u'#'}, {0xFF04, u'$'},  {0xFF05, u'%'},
      {0xFF06, u'&'}, {0x2019, u'\''}, {0xFF08, u'('}, {0xFF09, u')'},  {0xFF0A, u'*'},
      {0xFF0B, u'+'}, {0xFF0C, u','},  {0xFF0D, u'-'}, {0xFF0E, u'.'},  {0xFF0F, u'/'},
      {0xFF1A, u':'}, {0xFF1B, u';'},  {0xFF1C, u'<'}, {0xFF1D, u'='},  {0xFF1E, u'>'},
      {0xFF1F, u'?'}, {0xFF20, u'@'},  {0xFF3B, u'['}, {0xFFE5, u'\\'}, {0xFF3D, u']'},
      {0xFF3E, u'^'}, {0xFF3F, u'_'},  {0xFF40, u'`'}, {0xFF5B, u'{'},  {0xFF5C, u'|'},
      {0xFF5D, u'}'}, {0xFFE3, u'~'},
  };
  for (const auto& [source, target] : punctuation) expected[source] = target;

  // One text holds all 65536 units, with U+0000 and the surrogate halves among them, so folding
  // must neither stop at a NUL nor join or drop units.
  std::u16string all(0x10000, u'\0');
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) all[unit] = char16_t(unit);
  const std::u16string normalised = NormalizeText(all);
  // This has to stop the test on a mismatch, since the loop below indexes normalised up to 0xFFFF.
  ASSERT_EQ(normalised.size(), all.size());
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit)
    EXPECT_EQ(int(normalised[unit]), int(expected[unit])) << "U+" << std::hex << int(unit);
  EXPECT_EQ(NormalizeText(normalised), normalised);  // a second pass changes nothing
}

// The marks of Japanese text as code page 932 delivers them: the double-byte
// quotes, yen sign and overline fold; the wave dash and full-width backslash,
// which code page 932 reads as U+FF5E and U+FF3C, stay.
TEST(NormalizeText, FoldsTheCodePage932FormsOfTheMarks) {
  const TTextCase cases[] = {
      {"\x81\x68\x81\x66\x81\x8F\x81\x50", "\"'\\~"},  // ” ’ ￥ ￣
      {"\x81\x60\x81\x5F", "～＼"},
      {"\x82\x60\x82\x81\x82\x4F\x81\x40\x81\x49", "AA0 !"},  // Ａ ａ ０ 　 ！
  };
  for (const TTextCase& c : cases) {
    // The trace shows Expected because Input is not UTF-8 here.
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(Utf8(NormalizeText(platform::AnsiToUnicode(c.Input))), c.Expected);
  }
}

TEST(BooleanText, WritesCapitalisedWords) {
  EXPECT_EQ(BooleanToText(true), u"True");
  EXPECT_EQ(BooleanToText(false), u"False");
  EXPECT_TRUE(TextToBoolean(BooleanToText(true)));
  EXPECT_FALSE(TextToBoolean(BooleanToText(false)));
}

TEST(BooleanText, ReadsTrueWordsAndNonZeroIntegers) {
  // The word is folded before it is compared, the number is not: full-width "ｔｒｕｅ" is true but
  // full-width "１" is false. A number may have a leading blank but no trailing one, and $, x or 0x
  // marks it as hexadecimal. "$FFFFFFFF" still fits in 32 bits and is true; "99999999999" does not
  // and is false.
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

// Count is the number of fields in Text; Field is what Index must give, empty when Index is out of
// range.
struct TFieldCase {
  const char* Text;
  int Count;
  int Index;
  const char* Field;
};

TEST(Fields, CountAndGetWithVerticalLine) {
  // Empty text has no fields, but otherwise n delimiters make n + 1 fields: "a|b|" has three, the
  // last one empty. GetField alone cannot tell an empty field from a missing one; only the count
  // can.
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
  // Each call shortens text, so the steps depend on their order: the third takes the empty field
  // from "|c" and leaves "c". The last two calls show that exhausted text keeps giving empty
  // fields.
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
  // The results fit two replacements in order: # becomes [0-9], then \[0-9] becomes #. That is why
  // an escaped digit class also ends as a plain #, and why two backslashes before # leave one. The
  // second byte of ソ in code page 932 is a backslash, which must not count as an escape.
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
  // The characters @ [ ` { sit just outside A-Z and a-z and catch a range that is one too wide.
  // Full-width capitals stay, unlike in NormalizeText.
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

// GoogleTest constructs the fixture anew for each test, so no test sees a Result.txt left by
// another.
class ReadFirstLineAndDeleteTest : public ::testing::Test {
 protected:
  bool Exists(const std::string& name) const { return std::filesystem::exists(FDir.Path() / name); }
  test::TempDir FDir;
};

TEST_F(ReadFirstLineAndDeleteTest, MissingFileGivesEmptyText) {
  EXPECT_EQ(ReadFirstLineAndDelete(FDir.File("Result.txt")), u"");
}

TEST_F(ReadFirstLineAndDeleteTest, ReturnsFirstLineAndRemovesFile) {
  // CR LF, a lone LF and a lone CR each end the line. An empty file and an empty first line both
  // give empty text, the same as a missing file, yet the file is still removed.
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

// A line longer than the caller can use (counted in UTF-16 units) is given
// all the same, and its file stays for a later reading.
TEST_F(ReadFirstLineAndDeleteTest, LineLongerThanUsableStays) {
  FDir.WriteLines("Result.txt", {"晴れ", "明日"});
  // "晴れ" is two UTF-16 units, so a limit of 1 keeps the file and a limit of 2 just fits and
  // deletes it.
  EXPECT_EQ(Utf8(ReadFirstLineAndDelete(FDir.File("Result.txt"), 1)), "晴れ");
  EXPECT_TRUE(Exists("Result.txt"));
  EXPECT_EQ(Utf8(ReadFirstLineAndDelete(FDir.File("Result.txt"), 2)), "晴れ");
  EXPECT_FALSE(Exists("Result.txt"));
}

TEST_F(ReadFirstLineAndDeleteTest, UnreadableFileRaisesAndStays) {
  FDir.WriteBytes("Result.txt", "busy\r\n");
  const std::filesystem::path path = FDir.Path() / "Result.txt";
  chmod(path.c_str(), 0);
  // Some users, such as root, can read a file of mode 0, and for them the error cannot be
  // provoked.
  if (std::ifstream(path).is_open()) GTEST_SKIP() << "permissions do not stop this user reading";
  EXPECT_THROW(ReadFirstLineAndDelete(FDir.File("Result.txt")), EFileError);
  EXPECT_TRUE(Exists("Result.txt"));
  chmod(path.c_str(), 0600);
}

}  // namespace
}  // namespace kiv
