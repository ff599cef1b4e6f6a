// Text blocks, the data-set flags and the key/value split.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Properties.h"
#include "Utilities.h"

namespace kiv {
namespace {

// Checks the helpers that carry text in and out of malloc blocks, the mapping of flag bits to data
// sets, and the split of a "key,value" text. Block builds the input for BlockToString, which frees
// the block it is given, so that test never frees one itself. StringToBlock goes the other way and
// leaves the block to its caller.
void* Block(const char* bytes, std::size_t n) {
  void* block = std::malloc(n);
  std::memcpy(block, bytes, n);
  return block;
}

TEST(BlockToStringTest, ReadsAtMostSizeMinusOneBytesUpToTheNul) {
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: a nil block
    std::size_t allocated;
    int32_t size;
    std::string expected;
  };
  // A size of n yields at most n - 1 bytes: "hello" with size 3 gives "he", and sizes of 1 or less
  // give an empty text.
  const Case cases[] = {
      {"nil block", nullptr, 0, 5, ""},
      {"exact size", "hello", 6, 6, "hello"},
      {"size larger than the text", "hi\0zz", 6, 6, "hi"},
      {"size smaller than the text", "hello", 6, 3, "he"},
      {"no NUL within size", "abcd", 4, 4, "abc"},
      {"size 1", "x", 2, 1, ""},
      {"size 0", "x", 2, 0, ""},
      {"negative size", "x", 2, -5, ""},
      {"double-byte text", "\x82\xa0\x82\xa2", 5, 5, "\x82\xa0\x82\xa2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The block is allocated with exactly its bytes, so reading past the size
    // shows under AddressSanitizer; freeing it twice or not at all as well.
    void* block = c.bytes ? Block(c.bytes, c.allocated) : nullptr;
    EXPECT_EQ(BlockToString(block, c.size), c.expected);
  }
}

TEST(StringToBlockTest, CopiesTextAndNul) {
  for (const std::string& text : {std::string(), std::string("abc"), std::string("\x82\xa0")}) {
    void* block = StringToBlock(text);
    ASSERT_NE(block, nullptr);
    // One byte more than the text takes in the NUL, so even an empty text needs a block of one
    // byte.
    EXPECT_EQ(std::memcmp(block, text.c_str(), text.size() + 1), 0);
    std::free(block);
  }
}

TEST(MapDataSetFlagsTest, EachBitSelectsOneSet) {
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    DataSetSelection s = MapDataSetFlags(1 << i);
    EXPECT_EQ(s.count(), 1u);
    EXPECT_TRUE(s[i]);
  }
  EXPECT_EQ(MapDataSetFlags(0).count(), 0u);
  EXPECT_EQ(MapDataSetFlags(256).count(), 0u);
  EXPECT_EQ(MapDataSetFlags(255).count(), 8u);
  // Bits above the lowest eight are ignored, so -1 selects the same sets as 255.
  EXPECT_EQ(MapDataSetFlags(-1), MapDataSetFlags(255));
  // The rightmost digit is bit 0, so 3 selects sets 0 and 1.
  EXPECT_EQ(MapDataSetFlags(3), DataSetSelection("00000011"));
}

TEST(SplitKeyValueTest, SplitsAtTheFirstComma) {
  struct Case {
    std::u16string text, key, value;
  };
  const Case cases[] = {
      {u"user.nickname,a,b", u"user.nickname", u"a,b"},
      {u"user.myoji", u"user.myoji", u""},
      {u"key,", u"key", u""},
      {u",value", u"", u"value"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    // Filled beforehand to show that a missing part is cleared: "user.myoji" must leave value
    // empty, not "old".
    std::u16string key = u"old", value = u"old";
    SplitKeyValue(c.text, key, value);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
}  // namespace kiv
