// The six exports under a careless or hostile host: blocks of random sizes
// holding random bytes, with or without a NUL, and sizes of 0, 1, negative,
// smaller or larger than the text (never larger than the block itself, which
// would be the host's own fault); random property keys and assignments,
// utterances, flags, scripts and ids; characters whose data files and
// variables file are random bytes. Nothing may crash, and every reply keeps
// the protocol: a block comes back with its size set to length + 1, nil
// leaves the size alone, and each export answers nil exactly where a host
// may expect it. Execution of external programs stays switched off.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../character/CharacterFolder.h"
#include "Host.h"
#include "kiv.h"
#include "platform/CodePage.h"
#include "support/RandomInput.h"

namespace {

using kiv::test::Escaped;
using kiv::test::Library;
using kiv::test::Pairs;
using kiv::test::TempDir;
using kiv::test::TRandomInput;

constexpr int32_t kUntouched = 0x5A5A5A5A;

// One inbound block as a host made it, and the text the engine may read of
// it: at most Size - 1 bytes, up to the first NUL.
struct TInbound {
  void* Block = nullptr;
  int32_t Size = 0;
  std::string Text;
};

// A block of random length holding Text (cut, or padded with random bytes,
// with or without a NUL), with a size that never passes the block's end.
TInbound MakeBlock(TRandomInput& random, const std::string& text) {
  TInbound in;
  if (random.Chance(5)) {
    in.Size = random.Between(INT_MIN, INT_MAX);  // a nil block: the size is never read
    return in;
  }
  int length = static_cast<int>(text.size()) + random.Between(-3, 3);
  if (random.Chance(10)) length = random.Below(3);
  if (length < 0) length = 0;
  std::string bytes = text + (random.Chance(70) ? std::string(1, '\0') : "") + random.Bytes(4);
  bytes.resize(length, 'x');
  in.Block = std::malloc(length == 0 ? 1 : length);
  if (length > 0) std::memcpy(in.Block, bytes.data(), length);
  switch (random.Below(6)) {
    case 0:
      in.Size = random.Pick({0, 1, -1, INT_MIN, -2});
      break;
    case 1:
      in.Size = random.Between(INT_MIN, 0);
      break;
    case 2:
      in.Size = random.Between(0, length);
      break;
    default:
      in.Size = length;
  }
  const size_t readable = in.Size > 1 ? static_cast<size_t>(in.Size - 1) : 0;
  in.Text = std::string(bytes.data(), strnlen(bytes.data(), readable));
  return in;
}

// The engine's reading of bytes: code page 932 to UTF-16 and back, which
// turns invalid sequences into the replacement character.
std::string RoundTrip(const std::string& bytes) {
  return kiv::platform::UnicodeToAnsi(kiv::platform::AnsiToUnicode(bytes));
}

const std::vector<std::string> kReadableKeys = {"allowexecute", "operatemessage",  "user.myoji",
                                                "user.namae",   "user.handlename", "user.nickname",
                                                "user.birthday"};
const std::vector<std::string> kSettableKeys = {"allowexecute", "user.sex",        "user.myoji",
                                                "user.namae",   "user.handlename", "user.nickname",
                                                "user.birthday"};

bool Contains(const std::vector<std::string>& list, const std::string& text) {
  for (const std::string& item : list)
    if (item == text) return true;
  return false;
}

class RobustnessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lib.Valid()) << dlerror(); }

  // The texts a host sends, hostile now and then.
  std::string Key() {
    switch (random.Below(6)) {
      case 0:
        return random.Bytes(20);
      case 1:
        return std::string("characterfile.") +
               random.Pick({"name", "NAME", "version", "", "datab2", "x"});
      case 2:
        return random.Pick({"", "AllowExecute", "user.sex", "characterfile", "Characterfile.name",
                            "user.", "u", "c", "o", "a", ","});
      default:
        return random.Pick(random.Chance(50) ? kReadableKeys : kSettableKeys);
    }
  }
  std::string Assignment() {
    std::string text = Key();
    if (random.Chance(85)) text += ",";
    switch (random.Below(5)) {
      case 0:
        return text + random.Pick({"true", "false", "TRUE", "", "true,", " true"});
      case 1:
        return text +
               random.Pick({"2000/01/01", "2000/1/1", "2000/02/30", "0000/00/00", "9999/12/31",
                            "2000-01-01", "2000/01/011", "１２３４/５６/７８"});
      case 2:
        return text + random.Cp932(30);
      default:
        return text + random.Bytes(30);
    }
  }
  std::string Utterance() {
    return random.Chance(20) ? random.Bytes(60) : random.Cp932(random.Chance(5) ? 5000 : 40);
  }
  std::string Script() {
    static const std::vector<std::string> kPieces = {"{",
                                                     "}",
                                                     "|",
                                                     ":",
                                                     "[",
                                                     "]",
                                                     "{MEMO50:",
                                                     "{MEMO51+",
                                                     "{MEMO50}",
                                                     "{FLAG60:TRUE}",
                                                     "{COUNT70+}",
                                                     "{SCRIPTIZE:",
                                                     "{RANDOM10:}",
                                                     "{CHOICE",
                                                     "{LIKE",
                                                     "{LEFT",
                                                     "{MID",
                                                     "{DATE}",
                                                     "{OPERATEMESSAGE}",
                                                     "{RESULT}",
                                                     "{PREV}",
                                                     "{BR}",
                                                     "1e308",
                                                     "-1",
                                                     "\x82",
                                                     "\x82\xa0",
                                                     "{ALLOWEXECUTE}",
                                                     "{WORK}",
                                                     "{MEMO99:{MEMO99}}"};
    std::string out;
    for (int n = random.Below(10); n > 0; --n)
      out += random.Pick(kPieces) + (random.Chance(30) ? random.Cp932(4) : "");
    return out;
  }
  int32_t Id() {
    if (!ids.empty() && random.Chance(75)) return *std::next(ids.begin(), random.Below(ids.size()));
    return random.Pick({0, -1, INT_MIN, INT_MAX, 1, 2, 3, 1000});
  }
  bool Known(int32_t id) const { return ids.count(id) != 0; }

  // One call of a random export with a random block and a sentinel size;
  // checks the reply against the protocol.
  void OneCall() {
    const int32_t id = Id();
    int32_t size = kUntouched;
    switch (random.Below(6)) {
      case 0: {
        TInbound in = MakeBlock(random, Utterance());
        size = in.Size;
        const int32_t flags = random.Chance(50) ? random.Between(INT_MIN, INT_MAX)
                                                : random.Pick({0, 3, 255, -1, 256});
        void* answer = lib.Think(id, in.Block, &size, flags);
        Check("Think", answer, size, in.Size, Known(id));
        break;
      }
      case 1: {
        TInbound in = MakeBlock(random, Script());
        size = in.Size;
        void* expanded = lib.ExpandTags(id, in.Block, &size);
        Check("ExpandTags", expanded, size, in.Size, Known(id));
        break;
      }
      case 2: {
        TInbound in = MakeBlock(random, Key());
        size = in.Size;
        void* value = lib.GetProperty(id, in.Block, &size);
        const bool readable =
            Contains(kReadableKeys, in.Text) || in.Text.rfind("characterfile.", 0) == 0;
        Check("GetProperty " + Escaped(in.Text), value, size, in.Size, Known(id) && readable);
        break;
      }
      case 3: {
        std::string text = Assignment();
        if (text.rfind("allowexecute,", 0) == 0) text = "allowexecute,false";
        TInbound in = MakeBlock(random, text);
        size = in.Size;
        void* echo = lib.SetProperty(id, in.Block, &size);
        CheckEcho(echo, size, in, Known(id));
        break;
      }
      case 4: {
        const int32_t result = lib.UnloadCharacter(id);
        EXPECT_EQ(result, Known(id) ? 0 : id);
        ids.erase(id);
        break;
      }
      default:
        LoadOne();
    }
  }

  // A nil reply leaves the size as it was; a block has the size length + 1.
  void Check(const std::string& call, void* reply, int32_t size, int32_t sizeBefore,
             bool expectBlock) {
    SCOPED_TRACE(call);
    if (reply == nullptr) {
      EXPECT_EQ(size, sizeBefore) << "nil reply wrote the size";
      EXPECT_FALSE(expectBlock) << "nil reply where a block was due";
      return;
    }
    const size_t length = std::strlen(static_cast<const char*>(reply));
    std::free(reply);
    EXPECT_TRUE(expectBlock) << "a block where nil was due";
    EXPECT_EQ(static_cast<int64_t>(size), static_cast<int64_t>(length) + 1);
  }

  // An echo repeats key, comma and value, and only a settable key has one.
  void CheckEcho(void* echo, int32_t size, const TInbound& in, bool known) {
    SCOPED_TRACE("SetProperty " + Escaped(in.Text));
    const size_t comma = in.Text.find(',');
    const std::string key = in.Text.substr(0, comma);
    if (echo == nullptr) {
      EXPECT_EQ(size, in.Size) << "nil reply wrote the size";
      return;
    }
    const std::string text(static_cast<const char*>(echo));
    std::free(echo);
    EXPECT_TRUE(known && Contains(kSettableKeys, key)) << "an echo for " << Escaped(key);
    // The value as received: the bytes themselves, or their reading.
    const std::string value = comma == std::string::npos ? "" : in.Text.substr(comma + 1);
    EXPECT_TRUE(text == key + "," + value || text == RoundTrip(key) + "," + RoundTrip(value))
        << "echo " << Escaped(text);
    EXPECT_EQ(static_cast<int64_t>(size), static_cast<int64_t>(text.size()) + 1);
  }

  // A character file naming data files of random bytes (random lines of
  // comma text, or noise), a variables file of random bytes, or a character
  // file that is noise itself.
  void LoadOne() {
    const std::string name = "c" + std::to_string(next++);
    Pairs pairs = {{"version", random.Pick({"210", "210", "210", "999", "209", "x"})},
                   {"name", random.Chance(80) ? name : random.Cp932(8)}};
    static const char* const kSets[] = {"data01", "data02", "dataa1", "dataa2",
                                        "datab1", "datab2", "datac1", "datac2"};
    for (const char* set : kSets) {
      const std::string file = name + set + ".txt";
      dir.WriteBytes(file, random.Chance(30) ? random.Bytes(500) : DataLines());
      pairs.push_back({set, random.Chance(90) ? file : random.Cp932(20)});
    }
    if (random.Chance(20)) pairs.push_back({random.Cp932(10), random.Cp932(10)});
    std::string file;  // written as bytes: the values need not be valid text
    for (const auto& [key, value] : pairs) file += key + "\r\n" + value + "\r\n";
    dir.WriteBytes(name + ".chr", random.Chance(10) ? random.Bytes(300) : file);
    if (random.Chance(50)) dir.WriteBytes(name + ".tvs", random.Bytes(400));
    const std::string path = kiv::test::Utf8(dir.File(name + ".chr"));
    TInbound in = random.Chance(70)
                      ? TInbound{kiv::test::Block(path), int32_t(path.size() + 1), path}
                      : MakeBlock(random, random.Chance(90) ? path : random.Bytes(30));
    int32_t size = in.Size;
    const int32_t id = lib.LoadCharacter(in.Block, &size);
    EXPECT_EQ(size, in.Size) << "LoadCharacter wrote the size";
    EXPECT_GE(id, 0);
    if (id > 0) {
      EXPECT_FALSE(Known(id)) << "id " << id << " given twice";
      ids.insert(id);
      ++loaded;
    }
  }

  std::string DataLines() {
    std::string out;
    for (int n = random.Below(20); n > 0; --n)
      out += random.Pick({"{PRIOR}", "TRUE,", "(,", "[,", ".*,", "\"", "a,b,c,", "{MEMO50},"}) +
             random.Cp932(20) + random.Pick({"\r\n", "\n", "\r", ""});
    return out;
  }

  Library lib;
  TempDir dir;
  TRandomInput random{kiv::test::RoundSeed(0)};
  std::set<int32_t> ids;
  int next = 0;
  int loaded = 0;
};

TEST_F(RobustnessTest, RandomCallsKeepTheProtocol) {
  const int rounds = 10 * kiv::test::RobustnessRounds();
  for (int round = 0; round < rounds; ++round) {
    const uint32_t seed = kiv::test::RoundSeed(round);
    SCOPED_TRACE("seed " + std::to_string(seed));
    random = TRandomInput(seed);
    for (int n = 0; n < 3; ++n) LoadOne();
    for (int call = 0; call < 300; ++call) {
      OneCall();
      if (HasFailure()) return;
    }
    for (int32_t id : ids) {
      EXPECT_EQ(lib.Get(id, "allowexecute").Text, "false");
      EXPECT_EQ(lib.UnloadCharacter(id), 0);
    }
    ids.clear();
  }
  EXPECT_GT(loaded, rounds) << "too few characters loaded for the calls to reach them";
}

}  // namespace
