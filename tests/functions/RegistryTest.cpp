// The registry: ids, lookup, removal and the order of final destruction.
#include <gtest/gtest.h>

#include <limits>

#include "../character/CharacterFolder.h"
#include "CharacterManager.h"

namespace kiv {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c", "d"}) {
      test::WriteCharacter(dir, std::string(name) + ".chr",
                           {{"version", "210"}, {"name", name}, {"datac2", "c.txt"}});
    }
    dir.WriteLines("c.txt", {"c"});
  }
  std::unique_ptr<TCharacter> Make(const std::string& name) {
    return std::make_unique<TCharacter>(dir.File(name + ".chr"));
  }
  std::string KeyOf(const std::string& name) {
    return test::ReadVariablesFile(dir.ReadBytes(name + ".tvs")).Key;
  }

  test::TempDir dir;
  TCharacterManager registry;
};

// Lookup and removal by the ids the registry hands out. How ids are counted
// (from 1, by one, never reused) is stated where a host sees them, in
// tests/e2e/BlackBoxCharacterTest.cpp.
TEST_F(RegistryTest, FindsAndRemovesByIdAndIgnoresUnknownIds) {
  const int32_t a = registry.AddCharacter(Make("a"));
  const int32_t b = registry.AddCharacter(Make("b"));
  registry.AddCharacter(Make("c"));
  TCharacter* found = registry.FindCharacter(b);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Name(), u"b");
  EXPECT_EQ(registry.FindCharacter(a)->Name(), u"a");

  registry.RemoveCharacter(b);
  EXPECT_EQ(KeyOf("b"), "b");  // written when it went
  EXPECT_EQ(registry.FindCharacter(b), nullptr);
  const int32_t d = registry.AddCharacter(Make("d"));
  EXPECT_EQ(registry.FindCharacter(b), nullptr);
  EXPECT_EQ(registry.FindCharacter(d)->Name(), u"d");
  for (int32_t id : {0, -1, d + 1, std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(registry.FindCharacter(id), nullptr);
    registry.RemoveCharacter(id);
    EXPECT_EQ(registry.Count(), 3u);
  }
}

TEST_F(RegistryTest, FullCounterRefusesAndChangesNothing) {
  registry.TEST_SetLastId(std::numeric_limits<int32_t>::max() - 1);
  EXPECT_EQ(registry.AddCharacter(Make("a")), std::numeric_limits<int32_t>::max());
  EXPECT_THROW(registry.AddCharacter(Make("b")), std::overflow_error);
  EXPECT_EQ(registry.LastId(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(registry.Count(), 1u);
  // The refused character was still released properly.
  EXPECT_EQ(KeyOf("b"), "b");
}

TEST_F(RegistryTest, ClearReleasesInLoadOrder) {
  // Two characters of one character file share its variables file; the
  // one released last wins, which shows the order.
  test::WriteCharacter(dir, "x.chr", {{"version", "210"}, {"name", "first"}, {"datac2", "c.txt"}});
  auto first = Make("x");
  test::WriteCharacter(dir, "x.chr", {{"version", "210"}, {"name", "second"}, {"datac2", "c.txt"}});
  auto second = Make("x");
  registry.AddCharacter(std::move(first));
  registry.AddCharacter(std::move(second));
  registry.Clear();
  EXPECT_EQ(registry.Count(), 0u);
  EXPECT_EQ(KeyOf("x"), "second");
}

TEST_F(RegistryTest, UnwritableVariablesFileStillRemovesTheEntry) {
  registry.AddCharacter(Make("a"));
  registry.AddCharacter(Make("b"));
  std::filesystem::remove(dir.Path() / "a.tvs");
  std::filesystem::create_directory(dir.Path() / "a.tvs");
  registry.RemoveCharacter(1);
  EXPECT_EQ(registry.FindCharacter(1), nullptr);
  EXPECT_NE(registry.FindCharacter(2), nullptr);
  EXPECT_EQ(registry.Count(), 1u);
}

}  // namespace
}  // namespace kiv
