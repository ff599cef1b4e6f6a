// How far a pattern's automaton follows a text that it may not match: the
// explanation a tool gives for a failed search. A table of cases for both
// forms of the machine (one word of states, and the instruction list of a
// long pattern), and the two forms against each other on random patterns.
#include <gtest/gtest.h>

#include <string>

#include "RandomPattern.h"
#include "pattern/Pattern.h"
#include "support/TestSupport.h"

namespace kiv::pattern {
namespace {

struct TFollowCase {
  const char* Pattern;
  const char* Text;
  size_t Start, Length;
  bool Anchor;
};

// An alternative that follows none of the texts below (it needs "@" at a
// line start) yet makes the pattern too long for one word of states.
std::u16string Long(const char* pattern) {
  return test::U(std::string("(") + pattern + ")|^" + std::string(64, '@'));
}

TEST(Follow, TellsWhereTheAutomatonStopped) {
  const TFollowCase cases[] = {
      {"今日の天気", "今日の雨", 0, 3, false},      // stops at the first character it lacks
      {"今日の天気", "ねえ、今日の", 3, 3, false},  // runs to the end and wants more
      {"今日の天気", "明日の天気", 0, 0, false},    // no start fits: "の天気" is no prefix
      {"ab+c", "xabbbd", 1, 4, false},              // repetition followed
      {"a(b|c)d", "acx", 0, 2, false},              // an alternative followed
      {"[0-9]+時", "12分", 0, 2, false},            // a class
      {"^あう$", "あうあ", 0, 2, true},             // "$" stops it after "あう"
      {"^あう", "えあう", 1, 0, true},              // "^" keeps it from beginning
      {"ねこ", "いぬ", 0, 0, false},                // not one character
      {"ねこ", "", 0, 0, false},                    // nothing to follow
      {"a.c", "abd", 0, 2, false},                  // "." takes any one character
  };
  for (const TFollowCase& c : cases) {
    for (const bool long_form : {false, true}) {
      const std::u16string pattern = long_form ? Long(c.Pattern) : test::U(c.Pattern);
      const TFollowed f = Follow(pattern, test::U(c.Text));
      const std::string what =
          std::string(c.Pattern) + " on " + c.Text + (long_form ? " (long form)" : "");
      EXPECT_EQ(f.Length, c.Length) << what;
      if (c.Length > 0) {
        EXPECT_EQ(f.Start, c.Start) << what;
      }
      // The long form's own "^" may stop it at a line start; only the short
      // form's anchor flag is the case's.
      if (!long_form) {
        EXPECT_EQ(f.Anchor, c.Anchor) << what;
      }
    }
  }
}

TEST(Follow, AMalformedPatternThrows) { EXPECT_THROW(Follow(u"(ab", u"ab"), EbmREToken); }

TEST(Follow, BothFormsOfTheMachineAgree) {
  test::TPatternGenerator gen(11);
  for (int i = 0; i < 2000; ++i) {
    const test::TRandomPattern p = gen.Next();
    for (int j = 0; j < 5; ++j) {
      const std::u16string text = test::U(gen.Text(8));
      const TFollowed small = Follow(test::U(p.Ours), text);
      const TFollowed large = Follow(Long(p.Ours.c_str()), text);
      ASSERT_EQ(small.Length, large.Length) << p.Ours << " on " << test::Utf8(text);
      if (small.Length > 0) {
        ASSERT_EQ(small.Start, large.Start) << p.Ours;
      }
    }
  }
}

// A search that succeeds follows at least one character, or the pattern
// matched the empty text; one that fails never follows past the end.
TEST(Follow, AgreesWithTheSearch) {
  test::TPatternGenerator gen(12);
  for (int i = 0; i < 2000; ++i) {
    const test::TRandomPattern p = gen.Next();
    const auto program = Compile(test::U(p.Ours));
    const bool matchesEmpty = Search(*program, u"");
    for (int j = 0; j < 5; ++j) {
      const std::u16string text = test::U(gen.Text(8));
      const TFollowed f = Follow(test::U(p.Ours), text);
      ASSERT_LE(f.Start + f.Length, text.size());
      if (Search(*program, text) && !matchesEmpty && !text.empty()) {
        ASSERT_GT(f.Length, 0u) << p.Ours << " on " << test::Utf8(text);
      }
    }
  }
}

}  // namespace
}  // namespace kiv::pattern
