// Required literals: the sets the data sets index patterns by, and the
// property that makes the index safe: every match contains one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RandomPattern.h"
#include "pattern/Pattern.h"
#include "support/TestSupport.h"

namespace kiv::pattern {
namespace {

using test::U;

std::vector<std::string> Sorted(const std::vector<std::u16string>& set) {
  std::vector<std::string> out;
  for (const auto& s : set) out.push_back(test::Utf8(s));
  std::sort(out.begin(), out.end());
  return out;
}

struct TLiteralCase {
  std::string Pattern;
  std::vector<std::string> Expected;  // sorted
};

const std::vector<TLiteralCase> kLiteralCases = {
    {"おはよう", {"おはよう"}},
    {"天気|晴れ", {"天気", "晴れ"}},
    {"[0-9]時", {"時"}},
    {"a.bcd", {"bcd"}},
    {"ab?c", {"abc", "ac"}},
    {"ab*cd", {"cd"}},
    {"ab+c", {"ab"}},
    {"a+bcd", {"abcd"}},
    {"(ab)+", {"ab"}},
    {"x(a|b)y", {"xay", "xby"}},
    {"^abc$", {"abc"}},
    {"[a]bc", {"abc"}},
    {"\\x82A0い", {"あい"}},
    {"{REPEATED}", {"{REPEATED}"}},
    {"(abc|de).*(fghij|klmno)", {"fghij", "klmno"}},
    {"a|ab", {"a"}},
    // Nothing can be said.
    {"", {}},
    {".*", {}},
    {"[0-9]", {}},
    {"a*", {}},
    {"abc|.", {}},
    {"(abc)?", {}},
    {"a|", {}},
};

TEST(RequiredLiterals, GivesTheBestSet) {
  for (const TLiteralCase& c : kLiteralCases) {
    SCOPED_TRACE(c.Pattern);
    EXPECT_EQ(Sorted(AnalyzePattern(U(c.Pattern))), c.Expected);
    EXPECT_EQ(Sorted(RequiredLiterals(*Compile(U(c.Pattern)))), c.Expected);
  }
}

bool ContainsOne(const std::u16string& text, const std::vector<std::u16string>& set) {
  return std::any_of(set.begin(), set.end(),
                     [&](const auto& s) { return text.find(s) != std::u16string::npos; });
}

// The index relies on this for every pattern: if a text matches, it holds
// one of the literals. Checked on many random patterns and texts.
TEST(RequiredLiterals, EveryMatchContainsOne) {
  test::TPatternGenerator gen(20240501);
  int matched = 0, indexed = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::u16string pattern = U(gen.Next(i % 4 + 1).Ours);
    const auto program = Compile(pattern);
    const auto literals = RequiredLiterals(*program);
    ASSERT_EQ(literals, AnalyzePattern(pattern));
    if (literals.empty()) continue;
    ++indexed;
    for (int j = 0; j < 20; ++j) {
      const std::u16string text = U(gen.Text(12));
      if (!Search(*program, text)) continue;
      ++matched;
      ASSERT_TRUE(ContainsOne(text, literals))
          << "pattern «" << test::Utf8(pattern) << "» text «" << test::Utf8(text) << "»";
    }
  }
  // The property must have been put to the test, not passed vacuously.
  EXPECT_GT(indexed, 1000);
  EXPECT_GT(matched, 5000);
}

}  // namespace
}  // namespace kiv::pattern
