/*
 * Splits lines into fields at commas and blanks, with double quotes to protect both, and checks
 * where each field stands in its line. One table of lines and expected fields drives both the
 * splitting test and the span test. The span test passes the text of each span through the
 * splitter again, so the two functions have to agree on where fields begin and end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utils/CommaText.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::U;
using test::Utf8;

// UTF-8 fields compare directly with the narrow literals of the tables.
std::vector<std::string> Split(const std::u16string& line) {
  std::vector<std::string> fields;
  for (const std::u16string& field : SplitCommaText(line)) fields.push_back(Utf8(field));
  return fields;
}

struct TSplitCase {
  const char* Line;
  std::vector<std::string> Fields;
};

// A comma closes a field, so "a," has one field and "a,," two. Blanks beside a comma belong to it:
// "a , , b" has a single empty field in the middle. A quote has a meaning only at the start of a
// field, and the closing one ends the field even without a comma.
const TSplitCase kFieldRules[] = {
    {"", {}},
    {"   \t ", {}},
    {"a", {"a"}},
    {"a,b", {"a", "b"}},
    {"a,,b", {"a", "", "b"}},
    {"a,", {"a"}},
    {"a,,", {"a", ""}},
    {",a", {"", "a"}},
    {"a b,c", {"a", "b", "c"}},
    {"a\tb", {"a", "b"}},
    {"  a ,  b  ", {"a", "b"}},
    {"a , , b", {"a", "", "b"}},
    {"\"a b,c\",d", {"a b,c", "d"}},
    {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
    {"\"\"", {""}},
    {"\"\",x", {"", "x"}},
    {"\"a\"b", {"a", "b"}},
    {"\"a\"\"\"", {"a\""}},
    {"a\"b\",c", {"a\"b\"", "c"}},
    {"{PRIOR},x", {"{PRIOR}", "x"}},
    {"こんにちは,やあ、元気？", {"こんにちは", "やあ、元気？"}},
    {"ソ表,能", {"ソ表", "能"}},
};

TEST(SplitCommaText, FollowsTheFieldRules) {
  for (const TSplitCase& c : kFieldRules) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(Split(U(c.Line)), c.Fields);
  }
}

// The span of each field is where the field stands: the text of the span,
// split alone, is that field again.
TEST(CommaFieldSpans, SpanEachFieldAsWritten) {
  for (const TSplitCase& c : kFieldRules) {
    SCOPED_TRACE(c.Line);
    const std::u16string line = U(c.Line);
    const std::vector<TFieldSpan> spans = CommaFieldSpans(line);
    // Fatal on a mismatch, because the loop uses the span index on the expected fields as well.
    ASSERT_EQ(spans.size(), c.Fields.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      ASSERT_LE(spans[i].Begin, spans[i].End);
      const std::u16string text = line.substr(spans[i].Begin, spans[i].End - spans[i].Begin);
      // An empty field between commas has an empty span, which split alone gives no field at all.
      // A field written as two quotes has a span of two characters and gives one empty field.
      EXPECT_EQ(Split(text), c.Fields[i].empty() && text.empty()
                                 ? std::vector<std::string>{}
                                 : std::vector<std::string>{c.Fields[i]});
    }
  }
}

// Every control character from 1 to 32 separates fields like a blank.
TEST(SplitCommaText, AllControlCodesSeparate) {
  // The loop starts at 1 because code 0 ends the line instead of separating fields.
  for (char16_t code = 1; code <= 32; ++code) {
    SCOPED_TRACE(int(code));
    EXPECT_EQ(Split(std::u16string(u"a") + code + u"b"), (std::vector<std::string>{"a", "b"}));
  }
}

TEST(SplitCommaText, UnclosedQuoteTakesTheRestOfTheLine) {
  // Inside an unclosed quote commas and blanks stay text, and a doubled quote still stands for
  // one.
  const TSplitCase cases[] = {
      {"\"abc", {"abc"}},
      {"x,\"a, b\"\"c", {"x", "a, b\"c"}},
      {"\"", {""}},
  };
  for (const TSplitCase& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(Split(U(c.Line)), c.Fields);
  }
}

TEST(SplitCommaText, NulEndsTheLine) {
  // The explicit length of 7 keeps the NUL and what follows it in the string; without it the
  // constructor would stop at the NUL and the test would prove nothing.
  const std::u16string line(u"a,b\0c,d", 7);
  EXPECT_EQ(Split(line), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace kiv
