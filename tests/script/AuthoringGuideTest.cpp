// The author's guide, docs/authoring.md, lists every tag of TessalScript in
// one table between the markers "<!-- tag-table: begin" and
// "<!-- tag-table: end -->". Its first column names the keywords, one to a
// row, in backticks. This test keeps that table and the keyword table of the
// interpreter in step both ways: a keyword the engine knows but the guide
// does not, or a tag the guide lists that the engine does not know, fails.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Character/Script/KeywordTable.h"
#include "support/Guide.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::GuideLines;
using test::kGuide;

// The rows of the tag table: the keyword of each row's first cell, with the
// line number for messages. Header and separator rows are skipped.
std::multimap<std::string, int> GuideTags(const std::vector<std::string>& lines) {
  std::multimap<std::string, int> tags;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("<!-- tag-table: begin", 0) == 0) inside = true;
    if (line.rfind("<!-- tag-table: end", 0) == 0) break;
    if (!inside || line.rfind("| `", 0) != 0) continue;
    const size_t close = line.find("` |", 3);
    if (close == std::string::npos) continue;
    tags.emplace(line.substr(3, close - 3), static_cast<int>(i + 1));
  }
  return tags;
}

std::set<std::string> EngineKeywords() {
  std::set<std::string> names;
  for (const TKeyword& keyword : KeywordTable())
    names.insert(test::Utf8(std::u16string(keyword.Name)));
  return names;
}

TEST(AuthoringGuide, TagTableListsExactlyTheEngineKeywords) {
  const std::vector<std::string> lines = GuideLines();
  ASSERT_FALSE(lines.empty()) << "cannot read " << kGuide;
  const std::multimap<std::string, int> guide = GuideTags(lines);
  ASSERT_FALSE(guide.empty()) << "no tag table between the tag-table markers in " << kGuide;
  const std::set<std::string> engine = EngineKeywords();

  for (const std::string& name : engine) {
    EXPECT_EQ(guide.count(name), 1u) << "keyword «" << name << "» is listed " << guide.count(name)
                                     << " times in the guide's tag table";
  }
  for (const auto& [name, line] : guide) {
    EXPECT_TRUE(engine.count(name) == 1)
        << kGuide << ":" << line << ": «" << name << "» is no keyword of the engine";
  }
}

}  // namespace
}  // namespace kiv
