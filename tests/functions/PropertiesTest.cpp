// The property keys of a loaded character.
#include <gtest/gtest.h>

#include "../character/CharacterFolder.h"
#include "Properties.h"

namespace kiv {
namespace {

using test::U;

// Exercises ReadProperty and WriteProperty on a real character built from a small folder. Reads
// give three outcomes: a value, an empty string for a known key with nothing in it, and nullopt
// for a key that cannot be read. Writes return whether they were accepted, and a refused one must
// leave the earlier value in place. The fixture builds a new character for each test, so state
// carries over between the rows of a table but not between tests.
class PropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "NAME" and "Mood" are in mixed case and "calm " ends in a blank, so the reads can show that
    // case after "characterfile." does not matter and that the blank is kept.
    test::WriteCharacter(
        dir, "p.chr",
        {{"version", "210"}, {"NAME", "ぷろぱ"}, {"Mood", "calm "}, {"datac2", "c.txt"}});
    dir.WriteLines("c.txt", {"c"});
    character = std::make_unique<TCharacter>(dir.File("p.chr"));
  }
  std::optional<std::u16string> Get(const std::u16string& key) {
    return ReadProperty(*character, key);
  }

  test::TempDir dir;
  // Declared after dir, so it is destroyed first, while its folder still exists.
  std::unique_ptr<TCharacter> character;
};

TEST_F(PropertiesTest, FreshCharacterReadsDefaults) {
  // The prefix and the fixed keys are compared exactly: "Characterfile.name" and "user.myoji "
  // give nullopt, while an entry missing from the character file gives "".
  const std::pair<std::u16string, std::optional<std::u16string>> cases[] = {
      {u"allowexecute", u"false"},
      {u"operatemessage", u""},
      {u"user.myoji", u""},
      {u"user.namae", u""},
      {u"user.handlename", u""},
      {u"user.nickname", u""},
      {u"user.birthday", u"1899/12/30"},
      {u"user.sex", std::nullopt},
      {u"characterfile.name", U("ぷろぱ")},
      {u"characterfile.NAME", U("ぷろぱ")},
      {u"characterfile.mood", u"calm "},
      {u"characterfile.absent", u""},
      {u"characterfile.", u""},
      {u"Characterfile.name", std::nullopt},
      {u"characterfile", std::nullopt},
      {u"cname", std::nullopt},
      {u"AllowExecute", std::nullopt},
      {u"user.myoji ", std::nullopt},
      {u"", std::nullopt},
      {u"x", std::nullopt},
  };
  for (const auto& [key, expected] : cases) {
    SCOPED_TRACE(test::Utf8(key));
    EXPECT_EQ(Get(key), expected);
  }
}

TEST_F(PropertiesTest, WritesOnlyWhatEachKeyTakes) {
  struct Case {
    std::u16string key, value;
    bool changed;
    std::u16string readKey;
    std::optional<std::u16string> readBack;
  };
  // Rows build on one another. After "true" is stored, "TRUE" is refused and still reads back
  // "true".
  const Case cases[] = {
      {u"allowexecute", u"true", true, u"allowexecute", u"true"},
      {u"allowexecute", u"TRUE", false, u"allowexecute", u"true"},
      {u"allowexecute", u"false", true, u"allowexecute", u"false"},
      {u"allowexecute", u"1", false, u"allowexecute", u"false"},
      {u"user.myoji", U("山田"), true, u"user.myoji", U("山田")},
      {u"user.myoji", u"", true, u"user.myoji", u""},
      {u"user.namae", u"Taro", true, u"user.namae", u"Taro"},
      {u"user.handlename", u"tt", true, u"user.handlename", u"tt"},
      {u"user.nickname", u"a,b", true, u"user.nickname", u"a,b"},
      {u"user.birthday", u"2000/01/01", true, u"user.birthday", u"2000/01/01"},
      {u"user.birthday", u"2000/1/1", false, u"user.birthday", u"2000/01/01"},
      {u"user.birthday", u"2001/02/30", false, u"user.birthday", u"2000/01/01"},
      {u"user.birthday", u"2001-02-03", true, u"user.birthday", u"2001/02/03"},
      {u"user.birthday", u"abcdefghij", false, u"user.birthday", u"2001/02/03"},
      {u"user.birthday", u"1999/12/31 ", false, u"user.birthday", u"2001/02/03"},
      {u"operatemessage", u"x", false, u"operatemessage", u""},
      {u"characterfile.name", u"x", false, u"characterfile.name", U("ぷろぱ")},
      {u"User.myoji", u"x", false, u"user.myoji", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::Utf8(c.key + u"," + c.value));
    EXPECT_EQ(WriteProperty(*character, c.key, c.value), c.changed);
    EXPECT_EQ(Get(c.readKey), c.readBack);
  }
  // Days count from 1899/12/30: 2000/01/01 is 36526, the leap year adds 366 and 33 more days reach
  // 36925.
  EXPECT_EQ(character->FUser.Birthday, 36925);  // 2001/02/03 at midnight
}

TEST_F(PropertiesTest, SexIsWriteOnly) {
  EXPECT_TRUE(WriteProperty(*character, u"user.sex", u"true"));
  EXPECT_TRUE(character->FUser.Male);
  // Refused, so the flag stays as the first write set it.
  EXPECT_FALSE(WriteProperty(*character, u"user.sex", u"yes"));
  EXPECT_TRUE(character->FUser.Male);
  EXPECT_TRUE(WriteProperty(*character, u"user.sex", u"false"));
  EXPECT_FALSE(character->FUser.Male);
  EXPECT_EQ(Get(u"user.sex"), std::nullopt);
}

}  // namespace
}  // namespace kiv
