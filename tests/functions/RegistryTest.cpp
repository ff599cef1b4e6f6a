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

TEST_F(RegistryTest, IdsGrowAndAreNeverReused) {
  EXPECT_EQ(registry.AddCharacter(Make("a")), 1);
  EXPECT_EQ(registry.AddCharacter(Make("b")), 2);
  EXPECT_EQ(registry.AddCharacter(Make("c")), 3);
  TCharacter* b = registry.FindCharacter(2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Name(), u"b");

  registry.RemoveCharacter(2);
  EXPECT_EQ(KeyOf("b"), "b");  // written when it went
  EXPECT_EQ(registry.FindCharacter(2), nullptr);
  EXPECT_EQ(registry.AddCharacter(Make("d")), 4);
  EXPECT_EQ(registry.FindCharacter(2), nullptr);
  EXPECT_EQ(registry.FindCharacter(4)->Name(), u"d");
  for (int32_t id : {0, -1, 5, std::numeric_limits<int32_t>::min()}) {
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
