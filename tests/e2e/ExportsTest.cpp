// The six exports of the built library, driven through dlopen the way a host
// drives them: malloc'ed inbound blocks, outbound blocks freed by the host.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "../character/CharacterFolder.h"
#include "Host.h"
#include "kiv.h"

namespace {

using kiv::test::Ansi;
using kiv::test::Block;
using kiv::test::Library;
using kiv::test::Reply;
using kiv::test::Take;
using kiv::test::TempDir;

// Checks what crosses the C boundary: returned texts, size variables, ids and the variables files
// left on disk. SetUp gives a test its own library handle and a temporary folder holding a
// character named Alice; a test loads a character through the helpers, makes its calls and mostly
// unloads again, since variables files are read back only after the release. Helpers taking UTF-8
// encode it to code page 932 first, but replies stay raw bytes, so Japanese expectations are
// wrapped in Ansi. Tests with odd blocks bypass the helpers and call the exports directly.
class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Valid()) << dlerror();
    WriteChar("alice.chr", "Alice", {{"datab2", "b.txt"}, {"datac2", "c2.txt"}});
    // An empty utterance is matched as the marker {nothingsaid}, so the first pattern escapes its
    // braces to mean them literally. An utterance that no line here matches gets its answer from
    // c2.txt.
    dir.WriteLines("b.txt", {"\\{nothingsaid\\},nothing", "{PRIOR},-", "hello,やあ"});
    dir.WriteLines("c2.txt", {"ふうん"});
    dir.WriteBytes("sub/e.txt", kiv::test::EncipheredFile({Ansi("天気,晴れ")}, "secret"));
  }
  void WriteChar(const std::string& file, const std::string& name, kiv::test::Pairs data) {
    kiv::test::Pairs pairs = {{"version", "210"}, {"name", name}};
    pairs.insert(pairs.end(), data.begin(), data.end());
    kiv::test::WriteCharacter(dir, file, pairs);
  }
  int32_t Load(const std::string& file) { return lib.Load(kiv::test::Utf8(dir.File(file))); }
  Reply Think(int32_t id, const std::string& utf8, int32_t flags = KIV_ALL_DATA) {
    return lib.AskThink(id, Ansi(utf8), flags);
  }
  // The key goes out as it stands, while Think and Set encode theirs; a key that is not ASCII must
  // already be code page 932.
  Reply Get(int32_t id, const std::string& key) { return lib.Get(id, key); }
  Reply Set(int32_t id, const std::string& utf8) { return lib.Set(id, Ansi(utf8)); }

  Library lib;
  TempDir dir;
};

TEST_F(ExportsTest, LoadCharacterTakesOddBlocks) {
  int32_t size = 10;
  EXPECT_EQ(lib.LoadCharacter(nullptr, &size), 0);
  // A refused nil block leaves the size variable as the caller set it.
  EXPECT_EQ(size, 10);
  size = -3;
  EXPECT_EQ(lib.LoadCharacter(Block("x"), &size), 0);
  EXPECT_EQ(lib.LoadCharacter(Block("x"), nullptr), 0);
}

TEST_F(ExportsTest, ThinkAnswersWithTagsLeftIn) {
  int32_t id = Load("alice.chr");
  ASSERT_GT(id, 0);
  EXPECT_EQ(Think(id, "hello").Text, Ansi("やあ"));
  EXPECT_EQ(Think(id, "").Text, "nothing");
  Reply r = Think(id, "???");
  EXPECT_EQ(r.Text, Ansi("ふうん"));
  // The size counts bytes and the NUL, not characters: three double-byte characters make 6 + 1 =
  // 7.
  EXPECT_EQ(r.Size, static_cast<int32_t>(Ansi("ふうん").size() + 1));
  lib.UnloadCharacter(id);
}

TEST_F(ExportsTest, InboundBlocksOfOddSizes) {
  int32_t id = Load("alice.chr");
  ASSERT_GT(id, 0);
  struct Case {
    const char* name;
    void* block;
    int32_t size;
    std::string answer;
  };
  std::string hello = "hello\0junk";
  void* longer = std::malloc(11);
  std::memcpy(longer, hello.data(), 11);
  // The size includes the NUL, so the engine takes at most size - 1 bytes: size 1 is an empty
  // text, size 4 leaves "hel", which matches no pattern, and size 2 leaves only the first byte of
  // a two-byte character, which still gets a normal answer.
  const Case cases[] = {
      {"nil block", nullptr, 7, "nothing"},
      {"size 1", Block("hello"), 1, "nothing"},
      {"size 0", Block("hello"), 0, "nothing"},
      {"negative size", Block("hello"), -1, "nothing"},
      {"size larger than the text", longer, 11, Ansi("やあ")},
      {"size smaller than the text", Block("hello"), 4, Ansi("ふうん")},
      {"size cutting a double-byte character", Block(Ansi("やあ")), 2, Ansi("ふうん")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The export writes the answer's size through this pointer, so each case needs a copy that may
    // change.
    int32_t size = c.size;
    // The call stands apart from Take because function arguments are evaluated in no fixed order;
    // nested, the size could be read before the export has written it.
    void* answer = lib.Think(id, c.block, &size, KIV_ALL_DATA);
    Reply r = Take(answer, size);
    EXPECT_EQ(r.Text, c.answer);
    EXPECT_EQ(r.Size, static_cast<int32_t>(c.answer.size() + 1));
  }
  lib.UnloadCharacter(id);
}

TEST_F(ExportsTest, PropertiesThroughTheExports) {
  int32_t id = Load("alice.chr");
  ASSERT_GT(id, 0);
  struct Step {
    const char* set;  // nullptr: only read
    // What SetProperty hands back: the accepted assignment, or no value where it refuses. Steps
    // that only read leave this unchecked.
    std::optional<std::string> echo;
    const char* key;
    std::optional<std::string> value;
  };
  // The steps share one character, so order matters: the refused "TRUE" must be read back as false
  // before the lower-case "true" is accepted. A name without a comma sets an empty value and is
  // echoed with the comma. A refused birthday keeps the old one. After "characterfile." the case
  // of the key is ignored, but the prefix itself must match exactly; an unknown key there reads as
  // empty text, an unknown property as nil.
  const Step steps[] = {
      {nullptr, {}, "allowexecute", "false"},
      {"allowexecute,TRUE", std::nullopt, "allowexecute", "false"},
      {"allowexecute,true", "allowexecute,true", "allowexecute", "true"},
      {"user.nickname,たろ,う", Ansi("user.nickname,たろ,う"), "user.nickname", Ansi("たろ,う")},
      {"user.myoji", "user.myoji,", "user.myoji", ""},
      {"user.birthday,2000/1/1", std::nullopt, "user.birthday", "1899/12/30"},
      {"user.birthday,2000/01/01", "user.birthday,2000/01/01", "user.birthday", "2000/01/01"},
      {"user.sex,true", "user.sex,true", "user.sex", std::nullopt},
      {"operatemessage,x", std::nullopt, "operatemessage", ""},
      {",x", std::nullopt, "", std::nullopt},
      {nullptr, {}, "characterfile.NAME", "Alice"},
      {nullptr, {}, "characterfile.nokey", ""},
      {nullptr, {}, "CharacterFile.name", std::nullopt},
      {nullptr, {}, "nokey", std::nullopt},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.set ? s.set : "") + " / " + s.key);
    if (s.set) {
      Reply echo = Set(id, s.set);
      EXPECT_EQ(echo.Text, s.echo);
      if (echo.Text) {
        EXPECT_EQ(echo.Size, static_cast<int32_t>(echo.Text->size() + 1));
      }
    }
    Reply value = Get(id, s.key);
    EXPECT_EQ(value.Text, s.value);
    if (value.Text) {
      EXPECT_EQ(value.Size, static_cast<int32_t>(value.Text->size() + 1));
    }
  }
  // The operate message follows a Think with a control set.
  Think(id, "hi", KIV_DATAB2);
  // Asking only the B2 data leaves the operate message empty; the next Think includes the control
  // data and stores the utterance in upper case.
  EXPECT_EQ(Get(id, "operatemessage").Text, "");
  Think(id, "ho", KIV_CONTROL_DATA);
  EXPECT_EQ(Get(id, "operatemessage").Text, "HO");
  lib.UnloadCharacter(id);
}

// Property keys arrive in blocks like any other text: a nil block or a size
// of 1 is the empty key (nil), a size shorter than the key cuts it.
TEST_F(ExportsTest, PropertiesFromOddBlocks) {
  int32_t id = Load("alice.chr");
  ASSERT_GT(id, 0);
  struct Case {
    const char* name;
    bool set;
    void* block;
    int32_t size;
    std::optional<std::string> reply;
  };
  // With size 13 the engine reads 12 bytes: "allowexecutejunk" becomes the valid key
  // "allowexecute", and "user.namae,xyz" becomes "user.namae,x". In the block with an inner NUL
  // the key ends at that NUL, although the size reaches further.
  const Case cases[] = {
      {"get, nil block", false, nullptr, 13, std::nullopt},
      {"get, size 1", false, Block("allowexecute"), 1, std::nullopt},
      {"get, key cut short", false, Block("allowexecute"), 6, std::nullopt},
      {"get, size beyond the key", false, Block(std::string("allowexecute\0x", 14)), 15, "false"},
      {"get, key cut to its length", false, Block("allowexecutejunk"), 13, "false"},
      {"set, nil block", true, nullptr, 18, std::nullopt},
      {"set, size 0", true, Block("user.namae,x"), 0, std::nullopt},
      {"set, value cut short", true, Block("user.namae,xyz"), 13, "user.namae,x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t size = c.size;
    void* reply = c.set ? lib.SetProperty(id, c.block, &size) : lib.GetProperty(id, c.block, &size);
    Reply r = Take(reply, size);
    EXPECT_EQ(r.Text, c.reply);
    // A nil reply leaves the size variable untouched, so it still holds the inbound size.
    EXPECT_EQ(r.Size, r.Text ? static_cast<int32_t>(r.Text->size() + 1) : c.size);
  }
  EXPECT_EQ(Get(id, "user.namae").Text, "x");
  lib.UnloadCharacter(id);
}

// A character file with a Japanese name, its path sent as code page 932.
TEST_F(ExportsTest, JapanesePaths) {
  WriteChar("キャラ.chr", "キャラ", {{"datac2", "c2.txt"}});
  // The path is encoded here because the fixture's Load sends UTF-8, which equals code page 932
  // only for ASCII names.
  int32_t id = lib.Load(Ansi(kiv::test::Utf8(dir.File("キャラ.chr"))));
  ASSERT_GT(id, 0);
  EXPECT_EQ(Get(id, "characterfile.name").Text, Ansi("キャラ"));
  EXPECT_EQ(lib.UnloadCharacter(id), 0);
  EXPECT_EQ(kiv::test::ReadVariablesFile(dir.ReadBytes("キャラ.tvs")).Key, Ansi("キャラ"));
}

// The single bytes that Windows maps to characters of their own (0x80, 0xA0,
// 0xFD-0xFF) stay themselves: in utterances, data lines and properties.
TEST_F(ExportsTest, BytesWindowsMapsSurviveUnchanged) {
  // The final "b" is a separate literal because a hex escape takes every hex digit that follows:
  // written together, \xFFb would be read as one escape.
  const std::string odd = std::string("a\x80\xA0\xFD\xFE\xFF") + "b";
  dir.WriteLines("r.txt", {"\\{repeated\\},again"});
  dir.WriteBytes("odd.txt", odd + "\r\n");
  WriteChar("odd.chr", "Odd", {{"datab2", "r.txt"}, {"datac2", "odd.txt"}});
  int32_t id = Load("odd.chr");
  ASSERT_GT(id, 0);
  EXPECT_EQ(lib.AskThink(id, "\x80", KIV_ALL_DATA).Text, odd);
  // Two different bytes are two different utterances; the same one repeats.
  EXPECT_EQ(lib.AskThink(id, "\xA0", KIV_ALL_DATA).Text, odd);
  EXPECT_EQ(lib.AskThink(id, "\xA0", KIV_ALL_DATA).Text, "again");
  EXPECT_EQ(lib.Expand(id, "{PREV}").Text, "\xA0");
  EXPECT_EQ(lib.Set(id, "user.nickname," + odd).Text, "user.nickname," + odd);
  EXPECT_EQ(lib.Get(id, "user.nickname").Text, odd);
  // The bytes come out twice, once from the text itself and once from the nickname set above.
  EXPECT_EQ(lib.Expand(id, odd + "{NICKNAME}").Text, odd + odd);
  EXPECT_EQ(lib.UnloadCharacter(id), 0);
}

TEST_F(ExportsTest, DataFolderAndEncipheredData) {
  // The folder entry moves both sides: e.txt is looked up in sub, and the variables file is
  // created there too.
  WriteChar("sub.chr", "Sub", {{"folder", "sub"}, {"datab1", "e.txt"}});
  int32_t id = Load("sub.chr");
  ASSERT_GT(id, 0);
  // The pattern 天気 need only occur within the utterance.
  EXPECT_EQ(Think(id, "天気は").Text, Ansi("晴れ"));
  EXPECT_EQ(Think(id, "天気は").Text, "");  // once-only, used up
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "sub" / "sub.tvs"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "sub.tvs"));
  EXPECT_EQ(lib.UnloadCharacter(id), 0);
  EXPECT_EQ(kiv::test::ReadVariablesFile(dir.ReadBytes("sub/sub.tvs")).Key, "Sub");
}

TEST_F(ExportsTest, UnwritableVariablesFileAtUnload) {
  int32_t id = Load("alice.chr");
  ASSERT_GT(id, 0);
  // A directory in the file's place makes writing fail. The file has to go first, since
  // create_directory cannot replace it.
  std::filesystem::remove(dir.Path() / "alice.tvs");
  std::filesystem::create_directory(dir.Path() / "alice.tvs");
  EXPECT_EQ(lib.UnloadCharacter(id), 0);
  // Unloading returns 0 for a released character and the id itself for one no longer loaded, so
  // the failed write did not keep the character registered.
  EXPECT_EQ(lib.UnloadCharacter(id), id);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "alice.tvs"));
  // The registry goes on as before.
  int32_t next = Load("c-only.chr");
  EXPECT_EQ(next, 0);
  WriteChar("c-only.chr", "Cee", {{"datac2", "c2.txt"}});
  next = Load("c-only.chr");
  // The failed load used up no id and the released one is not handed out again: after id 1 comes
  // 2.
  EXPECT_EQ(next, id + 1);
  EXPECT_EQ(lib.UnloadCharacter(next), 0);
}

// A host process that loads two characters, releases nothing and ends
// normally: both variables files are rewritten with the names.
TEST_F(ExportsTest, EndOfProcessReleasesEveryCharacter) {
  WriteChar("bob.chr", "Bob", {{"datac2", "c2.txt"}});
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    bool ok = Load("alice.chr") > 0 && Load("bob.chr") > 0;
    // The exit code carries the result to the parent. std::exit runs the end-of-process handlers
    // but does not destroy the fixture, so the child neither closes the library through it nor
    // runs the destructor of the folder the parent still has to read.
    std::exit(ok ? 0 : 1);
  }
  int status = 0;
  // The files may be read only once the child has ended, because its exit is what rewrites them.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(kiv::test::ReadVariablesFile(dir.ReadBytes("alice.tvs")).Key, "Alice");
  EXPECT_EQ(kiv::test::ReadVariablesFile(dir.ReadBytes("bob.tvs")).Key, "Bob");
}

#if defined(__i386__) || defined(__x86_64__)
// A host whose x87 control word is at 53-bit precision (the start value of
// programs built with Microsoft's compiler): the engine's numbers stay those
// of its own extended precision, and the host gets its word back.
TEST_F(ExportsTest, ArithmeticIgnoresTheHostsFloatingPointControlWord) {
  int32_t id = Load("alice.chr");
  ASSERT_GT(id, 0);
  // Results show 15 significant digits without trailing zeros: 1/109 is 0.00917431192660550|4...,
  // so the last zero drops. The root of 18 is 4.24264068711928|51..., just above the rounding
  // point, so a small loss of precision could change its last digit. In the third case the
  // assignment tag stays in the output, yet COUNT50 already holds 1 for the division.
  const std::pair<const char*, const char*> cases[] = {
      {"{/1|109}", "0.0091743119266055"},
      {"{SQRT:18}", "4.24264068711929"},
      {"{COUNT50:1}{/{COUNT50}|3}", "{COUNT50:1}0.333333333333333"},
  };
  auto controlWord = [] {
    uint16_t word = 0;
    // Without volatile the compiler could merge the readings into one, as the statement has no
    // inputs that change.
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
  };
  auto setControlWord = [](uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); };
  const uint16_t own = controlWord();
  setControlWord(0x027F);
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    Reply reply = lib.Expand(id, text);
    EXPECT_EQ(controlWord(), 0x027F) << "the host's control word is given back";
    EXPECT_EQ(reply.Text, value);
  }
  // The loop uses EXPECT, not ASSERT, so that a failed case still reaches this line; otherwise
  // later tests on this thread would run with the changed word.
  setControlWord(own);
  EXPECT_EQ(lib.UnloadCharacter(id), 0);
}
#endif

}  // namespace
