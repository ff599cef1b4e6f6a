// Matching of the pattern dialect: every construct, the anchors, the codes,
// the error list, hostile patterns and the pattern object.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pattern/Pattern.h"
#include "pattern/PatternParser.h"
#include "platform/CodePage.h"
#include "support/TestSupport.h"

namespace kiv::pattern {
namespace {

using test::U;
using test::Utf8;

struct TMatchCase {
  std::string Pattern;
  std::string Text;
  bool Expected;
};

bool Matches(const std::u16string& pattern, const std::u16string& text) {
  return Search(*Compile(pattern), text);
}

const std::vector<TMatchCase> kMatchCases = {
    // Literals and the empty pattern.
    {"", "", true},
    {"", "abc", true},
    {"abc", "xxabcxx", true},
    {"abc", "abd", false},
    {"abc", "", false},
    {"おはよう", "みんな、おはよう！", true},
    {"{REPEATED}", "HELLO{REPEATED}", true},
    {"{NOTHINGSAID}", "{NOTHING}", false},
    // Any character, line breaks included.
    {"a.c", "abc", true},
    {"a.c", "ac", false},
    {"a.c", "a\nc", true},
    {"...", "ab", false},
    // Classes.
    {"[abc]", "xbx", true},
    {"[abc]", "xyz", false},
    {"[a-c]x", "bx", true},
    {"[0-9]時", "3時です", true},
    {"[0-9]時", "何時", false},
    {"[ぁ-ん]", "カタカナ", false},
    {"[ぁ-ん]", "カタかな", true},
    {"[^a-c]", "abc", false},
    {"[^a-c]", "abd", true},
    {"[^a]", "\n", true},
    {"[]a]", "]", true},
    {"[]a]", "b", false},
    {"[^]a]", "]a", false},
    {"[^]a]", "]x", true},
    {"[a-]", "-", true},
    {"[a-]", "b", false},
    {"[-a]", "-", true},
    {"[a-c-e]", "-", true},
    {"[a-c-e]", "d", false},
    // A "-" that begins a class, or follows a range, still begins a range
    // when "-" and a character other than "]" follow it.
    {"[--A]", ".", true},
    {"[--A]", "B", false},
    {"[A-C--E]", "D", true},
    {"[A-C--E]", ".", true},
    {"[A-C--E]", "F", false},
    {"[\\]]", "]", true},
    {"[\\-a]", "-", true},
    {"[\\\\]", "\\", true},
    {"[\\t]", "\t", true},
    {"[\\x41-\\x43]", "B", true},
    // Ranges compare code page 932 codes, not UTF-16 values.
    {"[亜-熙]", "語", true},
    {"[亜-熙]", "あ", false},
    {"[亜-腕]", "話", true},
    {"[一-龠]", "愛", false},
    {"[一-龠]", "一", true},
    {"[話-腕]", "話", true},
    {"[話-腕]", "腕", true},
    {"[話-腕]", "語", false},
    {"[\\104237-\\114162]", "話", true},
    {"[\\x889F-\\x9872]", "話", true},
    {"[\\x889F-腕]", "愛", true},
    {"[^亜-熙]", "語", false},
    {"[^一-龠]", "愛", true},
    {"[^話-腕]x", "話x", false},
    {"[A-あ]", "ｱ", true},
    {"[ｱ-ﾝ]", "あ", false},
    {"[ァ-ヶ]", "ヴ", true},
    {"[0-9０-９]", "５", true},
    // A character without a code page 932 code lies in no range.
    {"[a-z]", "é", false},
    {"[^a-z]", "é", true},
    {"[é]", "é", true},
    {"[xé]", "é", true},
    {"[^xé]", "é", false},
    {"[!-é]", "!", false},
    {"[^!-é]", "!", true},
    // Alternatives and groups.
    {"a|b", "b", true},
    {"ab|cd", "xcd", true},
    {"ab|cd", "ac", false},
    {"a|", "zzz", true},
    {"()", "x", true},
    {"(|a)b", "b", true},
    {"x(a|bc)y", "xbcy", true},
    {"x(a|bc)y", "xby", false},
    // Repetitions.
    {"a*", "", true},
    {"a+", "", false},
    {"ba+c", "baaac", true},
    {"ba+c", "bc", false},
    {"x(ab)+y", "xababy", true},
    {"x(ab)+y", "xy", false},
    {"x(ab)*y", "xy", true},
    {"x(ab)?y", "xaby", true},
    {"x(ab)?y", "xababy", false},
    {"xa**y", "xaay", true},
    {"xa+?y", "xy", true},
    {"xa?+y", "xaaay", true},
    // Anchors.
    {"^ab", "abc", true},
    {"^ab", "cab", false},
    {"ab$", "cab", true},
    {"ab$", "abc", false},
    {"^$", "", true},
    {"^$", "a", false},
    {"^b", "a\nb", true},
    {"^b", "a\rb", true},
    {"^b", "a\r\nb", true},
    {"a$", "a\r\nb", true},
    {"a$", "a\nb", true},
    {"^$", "a\r\nb", false},
    {"^$", "a\r\n\r\nb", true},
    {"^\\nb", "a\r\nb", false},
    {"a^b", "ab", false},
    {"^*a", "ba", true},
    // Escapes and character codes.
    {"\\x41", "A", true},
    {"\\x4a", "J", true},
    {"\\x41G", "AG", true},
    {"\\101", "A", true},
    {"\\60", "0", true},
    {"\\x82A0", "あ", true},
    {"\\x82a0", "あ", true},
    {"\\x8145", "・", true},
    {"\\xB1", "ｱ", true},
    {"\\a\\b\\t\\n\\v\\f\\r", "\a\b\t\n\v\f\r", true},
    {"\\N", "N", true},
    {"\\N", "\n", false},
    {"\\.", ".", true},
    {"\\.", "a", false},
    {"\\\\", "\\", true},
    {"\\*", "*", true},
    {"\\(\\)", "()", true},
    {"\\#1", "#1", true},
    // Codes take at most four hexadecimal or six octal digits.
    {"\\x00410", "A0", true},
    {"\\x00410", "A", false},
    {"\\0101", "A", true},
    {"\\12", "\n", true},
    {"\\0000011", "\t", false},
    {"\\0000011",
     "\x01"
     "1",
     true},
    {"[^\\n]", "\n", false},
};

// Shown with a failure and in the test list instead of a byte dump.
void PrintTo(const TMatchCase& c, std::ostream* os) {
  *os << "pattern «" << c.Pattern << "» text «" << c.Text << "» "
      << (c.Expected ? "matches" : "fails");
}

class MatchTest : public testing::TestWithParam<TMatchCase> {};

TEST_P(MatchTest, FindsTheExpectedAnswer) {
  const TMatchCase& c = GetParam();
  EXPECT_EQ(Matches(U(c.Pattern), U(c.Text)), c.Expected)
      << "pattern «" << c.Pattern << "» text «" << c.Text << "»";
}

// A test name that shows the case: the pattern and the text spelled out
// ("a_Dot_c_In_abc_Matches"), symbols as words and other characters as their
// UTF-16 code, numbered so that equal spellings stay apart.
std::string Spelled(const std::string& utf8) {
  static const std::pair<char16_t, const char*> kWords[] = {
      {u'.', "Dot"},    {u'*', "Star"},  {u'+', "Plus"}, {u'?', "Opt"},    {u'|', "Or"},
      {u'(', "Open"},   {u')', "Close"}, {u'[', "Set"},  {u']', "SetEnd"}, {u'^', "Caret"},
      {u'$', "Dollar"}, {u'\\', "Esc"},  {u'-', "Dash"}, {u'{', "Brace"},  {u'}', "BraceEnd"},
      {u'#', "Hash"},   {u'\n', "LF"},   {u'\r', "CR"},  {u'\t', "Tab"},   {u' ', "Space"}};
  std::string name;
  for (char16_t c : U(utf8)) {
    const bool alnum =
        (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    if (alnum) {
      name += static_cast<char>(c);
      continue;
    }
    const char* word = nullptr;
    for (const auto& [symbol, spelled] : kWords)
      if (symbol == c) word = spelled;
    char code[8];
    if (!word) std::snprintf(code, sizeof code, "u%04X", static_cast<unsigned>(c));
    if (!name.empty() && name.back() != '_') name += '_';
    name += word ? word : code;
    name += '_';
  }
  if (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "Empty" : name;
}

std::string MatchCaseName(const testing::TestParamInfo<TMatchCase>& info) {
  const TMatchCase& c = info.param;
  return std::to_string(info.index) + "_" + Spelled(c.Pattern) + "_In_" + Spelled(c.Text) +
         (c.Expected ? "_Matches" : "_Fails");
}

INSTANTIATE_TEST_SUITE_P(Dialect, MatchTest, testing::ValuesIn(kMatchCases), MatchCaseName);

// Each entry of the documented error list.
// clang-format off
const std::vector<std::string> kFaultyPatterns = {
    "(",     "(a",    "a(b|c", ")",    "a)",    "(a))",    "[",       "[a",       "[]",
    "[^]",   "[a-",   "*",     "+a",   "?",     "(*a)",    "a|*",     "a\\",      "[a\\",
    "[z-a]", "[9-0]", "\\x",   "\\xG", "\\x81", "\\x8540", "\\xFFFF", "\\777777", "\\x414",
    "[腕-話]", "[熙-亜]", "[ｱ-A]", "[\\x9872-\\x9862]",
};
// clang-format on

TEST(PatternErrors, EveryFaultyPatternThrows) {
  for (const std::string& p : kFaultyPatterns) {
    SCOPED_TRACE(p);
    EXPECT_THROW(Compile(U(p)), EbmREToken);
    EXPECT_THROW(AnalyzePattern(U(p)), EbmREToken);
  }
}

TEST(PatternErrors, NestingIsBounded) {
  const std::u16string deep =
      std::u16string(kMaxNesting, u'(') + u"a" + std::u16string(kMaxNesting, u')');
  EXPECT_TRUE(Matches(deep, u"xa"));
  const std::u16string tooDeep = u"(" + deep + u")";
  EXPECT_THROW(Compile(tooDeep), EbmREToken);
}

// Every double-byte character against ranges between double-byte characters,
// by the codes the bytes spell; the ends written as characters and as codes,
// in the one-word automaton and in the long form (padded beyond 63 tests).
// Characters that code page 932 holds twice are left out: they compare by
// one of their two codes (PatternParser.h).
TEST(ClassRanges, CompareTheCodesTheBytesSpell) {
  auto charOf = [](uint32_t code) {
    const std::string bytes{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    const std::u16string u = platform::AnsiToUnicode(bytes);
    const bool roundTrips =
        u.size() == 1 && u[0] != u'\u30FB' && platform::UnicodeToAnsi(u) == bytes;
    return roundTrips ? std::optional<char16_t>(u[0]) : std::nullopt;
  };
  const std::pair<uint32_t, uint32_t> ranges[] = {
      {0x889F, 0xEAA4}, {0x9862, 0x9872}, {0x88EA, 0xEA9E}, {0x829F, 0x82F1}, {0x8140, 0x8140}};
  for (const auto& [lo, hi] : ranges) {
    const std::u16string loChar(1, *charOf(lo)), hiChar(1, *charOf(hi));
    char codes[32];
    std::snprintf(codes, sizeof codes, "[\\x%04X-\\x%04X]", lo, hi);
    const std::u16string padding = u"|^" + std::u16string(64, u'x');
    const std::u16string patterns[] = {u"[" + loChar + u"-" + hiChar + u"]", test::U(codes),
                                       u"([^" + loChar + u"-" + hiChar + u"])" + padding};
    SCOPED_TRACE(codes);
    std::vector<std::shared_ptr<const TProgram>> programs;
    for (const std::u16string& p : patterns) programs.push_back(Compile(p));
    for (uint32_t lead = 0x81; lead <= 0xFC; ++lead) {
      if (lead > 0x9F && lead < 0xE0) continue;
      for (uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
        const uint32_t code = lead << 8 | trail;
        const std::optional<char16_t> c = charOf(code);
        if (!c) continue;
        const bool inside = lo <= code && code <= hi;
        const std::u16string text(1, *c);
        ASSERT_EQ(Search(*programs[0], text), inside) << std::hex << code;
        ASSERT_EQ(Search(*programs[1], text), inside) << std::hex << code;
        ASSERT_EQ(Search(*programs[2], text), !inside) << std::hex << code;
      }
    }
  }
}

// Linear time: these only have to finish; a backtracking matcher would not.
TEST(HostilePatterns, FinishOnLongTexts) {
  const std::u16string as(100000, u'a');
  const std::u16string longPattern = [] {
    std::u16string p;
    for (int i = 0; i < 100; ++i) p += u"a?";
    return p + std::u16string(100, u'a');
  }();
  // A "b" in front passes the literal prefilter, so the automaton must run.
  const std::u16string bas = u"b" + as;
  struct TCase {
    std::u16string Pattern;
    std::u16string Text;
    bool Expected;
  };
  const std::vector<TCase> cases = {
      {u"(a*)*b$", bas, false},
      {u"(a|a)*b$", bas, false},
      {u"(a+a+)+b$", bas, false},
      {u"(a*)*", as, true},
      {u"^(a|aa)*$", as, true},
      {u"(.*)*a" + std::u16string(30, u'.') + u"b", bas, false},
      {u"a(.*)*" + std::u16string(70, u'.') + u"b$", bas, false},
      {longPattern, as, true},
      {longPattern + u"b", bas, false},
      {u"(b|a)(a*)*c", bas, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf8(c.Pattern).substr(0, 40));
    EXPECT_EQ(Matches(c.Pattern, c.Text), c.Expected);
  }
}

TEST(HostilePatterns, LongPatternsKeepAnchorsAndClasses) {
  std::u16string p = u"^";
  for (int i = 0; i < 70; ++i) p += u"[ab]";
  p += u"$";
  EXPECT_TRUE(Matches(p, std::u16string(70, u'a')));
  EXPECT_FALSE(Matches(p, std::u16string(71, u'a')));
  EXPECT_TRUE(Matches(p, u"x\n" + std::u16string(70, u'b') + u"\r\ny"));
}

TEST(TbmRExpTest, CompilesOnFirstSearchAndAnswers) {
  TbmRExp r(U("天気"));
  EXPECT_EQ(r.GetPattern(), U("天気"));
  EXPECT_TRUE(r.Search(U("天気はどう？")));
  EXPECT_FALSE(r.Search(U("雨")));
  r.SetPattern(u"x|y");
  EXPECT_EQ(r.GetPattern(), u"x|y");
  EXPECT_TRUE(r.Search(u"ay"));
}

TEST(TbmRExpTest, DefaultObjectHasTheEmptyPattern) {
  TbmRExp r;
  EXPECT_EQ(r.GetPattern(), u"");
  EXPECT_TRUE(r.Search(u""));
}

TEST(TbmRExpTest, FaultyPatternThrowsOnEverySearchUntilReplaced) {
  TbmRExp r(u"(a");
  EXPECT_THROW(r.Search(u""), EbmREToken);
  EXPECT_THROW(r.Search(u"a"), EbmREToken);
  TbmRExp copy = r;
  EXPECT_THROW(copy.Search(u"a"), EbmREToken);
  r.SetPattern(u"a");
  EXPECT_TRUE(r.Search(u"a"));
}

TEST(TbmRExpTest, StaysSmall) {
  EXPECT_LE(sizeof(TbmRExp), sizeof(std::u16string) + 2 * sizeof(void*));
}

}  // namespace
}  // namespace kiv::pattern
