// The matcher against std::regex on random small patterns and texts. Both
// search anywhere in the text; the texts hold no line breaks, so "^" and "$"
// mean the same in both. And the matcher against the reference matcher over
// the same parse tree, on texts with line breaks of every kind.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "RandomPattern.h"
#include "pattern/Pattern.h"
#include "pattern/PatternParser.h"
#include "support/ReferenceMatcher.h"
#include "support/TestSupport.h"

namespace kiv::pattern {
namespace {

// A pattern whose extra alternative can never match the test texts (it
// needs 64 "x" at a line start) yet gives it more character tests than one
// machine word of states holds, and an anchor, so the automaton must run.
std::string Padded(const std::string& pattern) {
  return "(" + pattern + ")|^" + std::string(64, 'x');
}

void CompareOn(uint32_t seed, bool padded, int patterns) {
  test::TPatternGenerator gen(seed);
  for (int i = 0; i < patterns; ++i) {
    const test::TRandomPattern p = gen.Next();
    const auto program = Compile(test::U(padded ? Padded(p.Ours) : p.Ours));
    const std::regex reference(p.Ecma, std::regex::ECMAScript);
    for (int j = 0; j < 15; ++j) {
      const std::string text = gen.Text(8);
      ASSERT_EQ(Search(*program, test::U(text)), std::regex_search(text, reference))
          << "pattern «" << p.Ours << "» (" << p.Ecma << ") text «" << text << "»";
    }
  }
}

TEST(Differential, AgreesWithStdRegexOnSmallPatterns) { CompareOn(7, false, 3000); }

TEST(Differential, AgreesWithStdRegexOnLargePatterns) { CompareOn(11, true, 1000); }

TEST(Differential, AgreesWithTheReferenceOverTheParseTree) {
  test::TPatternGenerator gen(23);
  for (int i = 0; i < 1500; ++i) {
    const test::TRandomPattern p = gen.Next();
    const std::u16string pattern = test::U(i % 2 ? Padded(p.Ours) : p.Ours);
    const auto program = Compile(pattern);
    const TParseTree tree = ParsePattern(pattern);
    for (int j = 0; j < 15; ++j) {
      // Line breaks in place of some letters: "c" becomes LF, "b" sometimes
      // CR, so CR LF, lone CR and lone LF all occur.
      std::u16string text = test::U(gen.Text(8));
      for (char16_t& c : text) c = c == u'c' ? u'\n' : (c == u'b' && j % 3 == 0) ? u'\r' : c;
      ASSERT_EQ(Search(*program, text), test::TReferenceMatcher(tree, text).Search())
          << "pattern «" << p.Ours << "» text «" << test::Utf8(text) << "»";
    }
  }
}

// Classes compare code page 932 codes; the reference must compare them the
// same way (a fuzzing campaign once found it comparing UTF-16 values).
TEST(Differential, ClassRangesAgreeWithTheReferenceByCode) {
  struct TCase {
    const char* Pattern;
    const char* Text;
    bool Expected;
  };
  const TCase cases[] = {
      {"[亜-熙]", "語", true},  {"[一-龠]", "愛", false}, {"[話-腕]", "話す", true},
      {"[^話-腕]", "話", false}, {"[^a-z]", "é", true},   {"[!-é]", "!", false},
      {"[]\\--c]", "-", true}, {"[ぁ-ん]", "ア", false},
  };
  for (const TCase& c : cases) {
    const std::u16string pattern = test::U(c.Pattern);
    const std::u16string text = test::U(c.Text);
    EXPECT_EQ(Search(*Compile(pattern), text), c.Expected) << c.Pattern << " on " << c.Text;
    EXPECT_EQ(test::TReferenceMatcher(ParsePattern(pattern), text).Search(), c.Expected)
        << c.Pattern << " on " << c.Text;
  }
}

}  // namespace
}  // namespace kiv::pattern
