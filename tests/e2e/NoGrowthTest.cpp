// No growth: a million calls of Think and ExpandTags on one character leave
// the resident memory where it was after a warm-up, so a host that talks to
// a character for days never runs out. Every call goes through the exports
// with its blocks, so a block or an answer list that is never freed shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host.h"
#include "character/CharacterFolder.h"
#include "support/ResourceBounds.h"
#include "support/TestSupport.h"

namespace {

using kiv::test::Ansi;
using kiv::test::Library;
using kiv::test::TempDir;

TEST(NoGrowth, AMillionCallsKeepTheResidentMemoryFlat) {
  if (kiv::test::kUnderSanitizer)
    GTEST_SKIP() << "a million calls take many minutes under the sanitizers, whose own "
                    "bookkeeping grows; there the leak checker watches every test instead";
  Library lib;
  ASSERT_TRUE(lib.Valid()) << dlerror();
  TempDir dir;
  kiv::test::WriteFullCharacter(dir);
  const int32_t id = lib.Load((dir.Path() / "tess.chr").string());
  ASSERT_NE(id, 0);
  const std::vector<std::string> said = {Ansi("天気"), "HELLO", "", Ansi("ねこ"), "ABC", "12"};
  const std::vector<std::string> scripts = {
      "{MEMO10:{TURN}}{MEMO60:{MEMO10}{MEMO10}}{COUNT61+}{FLAG62:TRUE}",
      Ansi("{IF{FLAG62}はい|いいえ}{CHOICEa|b|c}{LEFT{MEMO60}|3}{LIKE{MEMO60}|^1.*$}"),
      "{DATE} {TIME} {+{COUNT61}|0.5} {SCRIPTIZE:[MEMO10]}"};

  constexpr int kCalls = 1'000'000, kWarmUp = 100'000;
  double warm = 0;
  kiv::test::Stopwatch watch;
  for (int i = 0; i < kCalls; i += 2) {
    const auto answer = lib.AskThink(id, said[i % said.size()], KIV_ALL_DATA);
    ASSERT_TRUE(answer.Text.has_value());
    ASSERT_TRUE(
        lib.Expand(id, i % 10 == 0 ? *answer.Text : scripts[i % scripts.size()]).Text.has_value());
    if (i == kWarmUp) warm = kiv::test::ResidentMb();
  }
  const double end = kiv::test::ResidentMb();
  EXPECT_LT(end - warm, 4.0) << "resident MB after warm-up " << warm << ", at the end " << end;
  EXPECT_LT(watch.Seconds(), 300) << "a million calls";
  EXPECT_EQ(lib.UnloadCharacter(id), 0);
}

}  // namespace
