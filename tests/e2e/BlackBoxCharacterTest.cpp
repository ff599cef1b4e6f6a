// The library seen only from outside: characters built in a temporary
// folder, loaded through the exports with malloc'ed blocks, questioned and
// released the way a host does it. Nothing here reaches into the engine; the
// variables file is read back with a decipher written from the cipher's
// arithmetic alone.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Host.h"
#include "kiv.h"
#include "support/TestSupport.h"

namespace {

using kiv::test::Ansi;
using kiv::test::Block;
using kiv::test::Library;
using kiv::test::Reply;
using kiv::test::Take;
using kiv::test::TempDir;
namespace fs = std::filesystem;

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------------
// The host side, beyond the shared binding: replies read after the call, and
// whether the library is in memory.

// Makes the call first, then reads the size variable it may have written.
template <typename Call>
Reply TakeAfter(Call call, const int32_t& size) {
  // Call and size must be two statements. In Take(call(), size) with the size passed by value, the
  // compiler may read the size before the call has written it, and the reply would carry the
  // inbound size.
  void* block = call();
  return Take(block, size);
}

// A reply holding exactly this text, its size counting the bytes and the NUL.
void ExpectText(const Reply& reply, const std::string& bytes) {
  // The size is checked along with the text, because a host relies on it to know how far it may
  // read: "c01" must come with size 4.
  EXPECT_EQ(reply.Text, bytes);
  EXPECT_EQ(reply.Size, static_cast<int32_t>(bytes.size() + 1));
}

bool LibraryIsLoaded() {
  // RTLD_NOLOAD gives a handle only if the library is already in memory and loads nothing. A
  // handle obtained this way still counts as one more user, so it has to be closed again or the
  // library could never leave memory.
  void* handle = dlopen(KIV_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

// ---------------------------------------------------------------------------
// The file side: line splitting and the shift cipher of enciphered files.

const std::string kHeaderKey = "MorvikLantern";

// Lines end at CR LF, CR or LF; a final break adds no empty line.
Lines SplitLines(const std::string& bytes) {
  // Walks the bytes once. "a\r\nb" gives a and b, "a\r\n" just a, "a\r\n\r\n" a and an empty line,
  // and the empty text no line at all. "open" is true while a line has text but no break yet.
  Lines lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      // Takes the LF of a CR LF pair with its CR; otherwise each pair would add an empty line.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  // Keeps a last line that has no break.
  if (open) lines.push_back(line);
  return lines;
}

// Each byte moves by its key byte modulo 20, within the alphabet 32..255; the
// key starts again at its first byte for every line.
std::string Shift(const std::string& text, const std::string& key, bool encipher) {
  // Without a key the text stays as it is, which also keeps the modulo below from dividing by
  // zero. A file with a bare "encrypted" header is read this way.
  if (key.empty()) return text;
  std::string out = text;
  for (size_t i = 0; i < text.size(); ++i) {
    int value = static_cast<unsigned char>(text[i]);
    // The casts to unsigned char matter: bytes of double-byte text are above 127 and would be
    // negative as plain char, giving wrong shifts.
    int shift = static_cast<unsigned char>(key[i % key.size()]) % 20;
    int r = encipher ? value + shift : value - shift;
    // 224 is the size of the alphabet 32..255. With key byte 'M' (77, shift 17), 'A' (65) becomes
    // 82, while 250 becomes 267 and wraps to 43. Backwards, 43 - 17 = 26 is below 32 and returns
    // to 250. The way back holds for bytes from 32 upwards, so texts with control characters must
    // not be sent through here.
    if (encipher && r > 255) r -= 224;
    if (!encipher && r < 32) r += 224;
    out[i] = static_cast<char>(r);
  }
  return out;
}

// The word stays readable and only the file's key after it is shifted, with the fixed header key.
// An empty file key gives the bare word.
std::string HeaderLine(const std::string& fileKey) {
  return "encrypted" + Shift(fileKey, kHeaderKey, true);
}

// Every line is shifted on its own, so the key begins anew and a line can be read without those
// before it.
Lines Encipher(const Lines& plain, const std::string& fileKey) {
  Lines out{HeaderLine(fileKey)};
  for (const std::string& line : plain) out.push_back(Shift(line, fileKey, true));
  return out;
}

// The last line gets a break too, as in the files the library writes.
std::string JoinCrLf(const Lines& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Key is empty both for a plain file and for one with a bare header; Enciphered tells the two
// apart.
struct VariablesFile {
  bool Enciphered = false;
  std::string Key;
  Lines Plain;  // the lines after the header, deciphered
};

VariablesFile Decipher(const std::string& bytes) {
  Lines lines = SplitLines(bytes);
  VariablesFile file;
  // substr takes what there is, so a first line shorter than nine characters is simply no header.
  std::string head = lines.empty() ? "" : lines[0].substr(0, 9);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (head != "encrypted") {
    // Without a header, the first line is already a value and must not be dropped.
    file.Plain = lines;
    return file;
  }
  file.Enciphered = true;
  // A line of exactly nine characters gives an empty rest, which is legal and means an empty key.
  file.Key = Shift(lines[0].substr(9), kHeaderKey, false);
  for (size_t i = 1; i < lines.size(); ++i) file.Plain.push_back(Shift(lines[i], file.Key, false));
  return file;
}

// The 150 plain lines of a character whose upper slots were never touched.
Lines DefaultVariables() {
  Lines lines(50, "");
  lines.insert(lines.end(), 50, "0");
  lines.insert(lines.end(), 50, "False");
  return lines;
}

// ---------------------------------------------------------------------------
// A character folder and the library, fresh for every test.

class BlackBox : public ::testing::Test {
 protected:
  // Stops the test at once if the library or one of its exports can't be had, and shows the
  // loader's own message.
  void SetUp() override { ASSERT_TRUE(host.Valid()) << dlerror(); }

  // A character file of "version" 210, the name, then the given pairs.
  void WriteCharacter(const std::string& file, const std::string& name, const Pairs& more) {
    // The required pairs come first, so a case that repeats "name" or "version" would add a second
    // one and not replace it.
    Pairs pairs = {{"version", "210"}, {"name", name}};
    pairs.insert(pairs.end(), more.begin(), more.end());
    WritePairs(file, pairs);
  }
  // A character file has the key on one line and its value on the next. The pairs stay a list, not
  // a map, so that order and repeated keys reach the file as written.
  void WritePairs(const std::string& file, const Pairs& pairs) {
    Lines lines;
    for (const auto& [key, value] : pairs) {
      lines.push_back(key);
      lines.push_back(value);
    }
    dir.WriteLines(file, lines);
  }
  std::string PathOf(const std::string& file) const {
    // The exports take paths in code page 932, so the UTF-8 path is converted here; folders with
    // Japanese names depend on it.
    return Ansi(kiv::test::Utf8(dir.File(file)));
  }
  int32_t Load(const std::string& file) { return host.Load(PathOf(file)); }

  // Texts in UTF-8, sent and compared as code page 932.
  Reply Think(int32_t id, const std::string& utf8, int32_t flags = KIV_ALL_DATA) {
    return host.AskThink(id, Ansi(utf8), flags);
  }
  std::string Answer(int32_t id, const std::string& utf8, int32_t flags = KIV_ALL_DATA) {
    // Nil becomes "<nil>", so that a comparison can tell a refused call from an empty answer.
    return Think(id, utf8, flags).Text.value_or("<nil>");
  }
  std::string Expand(int32_t id, const std::string& utf8) {
    return host.Expand(id, Ansi(utf8)).Text.value_or("<nil>");
  }
  Reply Get(int32_t id, const std::string& key) { return host.Get(id, Ansi(key)); }
  Reply Set(int32_t id, const std::string& utf8) { return host.Set(id, Ansi(utf8)); }
  bool Exists(const std::string& relative) const { return fs::exists(dir.Path() / relative); }

  // Members are destroyed in reverse order, so the folder outlives the library below and the
  // variables files written at the end still have a place.
  TempDir dir;
  // Whether this test loaded the library afresh (no one else holds it).
  const bool freshLibrary = !LibraryIsLoaded();
  // It must also stay below freshLibrary. Members are initialised in the order of declaration, and
  // once this one has opened the library, LibraryIsLoaded would answer true in every test.
  Library host;  // declared after the folder: characters are released first
};

// Eight data sets, each answering "hello" with its own name; the control
// sets answer always.
class EightSets : public BlackBox {
 protected:
  void SetUp() override {
    BlackBox::SetUp();
    // The line forms differ by kind of set: control data are a condition and an answer, A data a
    // pattern for the last answer, one for the input and an answer, B data an input pattern and an
    // answer, C data the answer alone.
    dir.WriteLines("d01.txt", {"true,c01"});
    dir.WriteLines("d02.txt", {"true,c02"});
    dir.WriteLines("a1.txt", {".*,hello,a1"});
    dir.WriteLines("a2.txt", {".*,hello,a2"});
    dir.WriteLines("b1.txt", {"hello,b1"});
    dir.WriteLines("b2.txt", {"hello,b2"});
    dir.WriteLines("c1.txt", {"c1"});
    dir.WriteLines("c2.txt", {"c2"});
    WriteCharacter("eight.chr", "Eight",
                   {{"data01", "d01.txt"},
                    {"data02", "d02.txt"},
                    {"dataa1", "a1.txt"},
                    {"dataa2", "a2.txt"},
                    {"datab1", "b1.txt"},
                    {"datab2", "b2.txt"},
                    {"datac1", "c1.txt"},
                    {"datac2", "c2.txt"}});
  }
};

// A character whose only data is one reusable remark.
class OneRemark : public BlackBox {
 protected:
  void SetUp() override {
    BlackBox::SetUp();
    dir.WriteLines("c2.txt", {"ふうん"});
    // The additional pairs serve the property tests: a key in mixed case, a value with blanks
    // around it and a key given twice, of which the first must win.
    WriteCharacter("alice.chr", "Alice",
                   {{"datac2", "c2.txt"},
                    {"comment", "日本語の説明"},
                    {"MixedKey", "mixed"},
                    {"padded", "  blanks  "},
                    {"twice", "first"},
                    {"twice", "second"}});
    // Loaded here, so that every test of this kind starts with a new character and an empty
    // profile.
    id = Load("alice.chr");
    ASSERT_GT(id, 0);
  }
  int32_t id = 0;
};

// ===========================================================================
// Exports and the text-block protocol

using BlackBoxExports = EightSets;

TEST_F(BlackBoxExports, UnknownIdsAnswerNilAndLeaveTheSizeAlone) {
  int32_t live = Load("eight.chr");
  int32_t gone = Load("eight.chr");
  // Ids are positive; this must hold before the loop, which builds unknown ids from them.
  ASSERT_GT(live, 0);
  ASSERT_EQ(host.UnloadCharacter(gone), 0);
  // Covers an id that was released, one not yet given out, and the ends of the range, so neither a
  // lookup by index nor a comparison with the last id would be enough.
  for (int32_t id : {0, -1, gone, gone + 1, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(id);
    // 77 is an arbitrary mark: a refused call must not write the size, or a host would take nil
    // for a text of that length.
    int32_t size = 77;
    // The inbound block changes hands even when the id is unknown, so the test doesn't free it
    // after the call.
    EXPECT_EQ(host.Think(id, Block("hello"), &size, KIV_ALL_DATA), nullptr);
    EXPECT_EQ(host.ExpandTags(id, Block("abc"), &size), nullptr);
    EXPECT_EQ(host.GetProperty(id, Block("allowexecute"), &size), nullptr);
    EXPECT_EQ(host.SetProperty(id, Block("user.namae,x"), &size), nullptr);
    EXPECT_EQ(host.Think(id, nullptr, &size, KIV_ALL_DATA), nullptr);
    EXPECT_EQ(size, 77);
    // UnloadCharacter answers 0 on success and the id itself when it doesn't know it. For id 0 the
    // two look alike.
    EXPECT_EQ(host.UnloadCharacter(id), id);
  }
  // Nothing of that reached the character that is loaded.
  EXPECT_EQ(Get(live, "user.namae").Text, "");
  // The turn count of the loaded character is still 0, so none of the refused utterances was
  // counted for it.
  EXPECT_EQ(Expand(live, "{TURN}"), "0");
}

TEST_F(BlackBoxExports, LoadCharacterAnswersZeroForWhatIsNoFile) {
  std::string path = PathOf("eight.chr");
  std::string folder = PathOf("folder.chr");
  std::string missing = PathOf("missing.chr");
  fs::create_directory(dir.Path() / "folder.chr");
  // The size that belongs to the path: its bytes and the NUL. The other rows are measured from
  // here.
  const int32_t exact = static_cast<int32_t>(path.size() + 1);
  struct Case {
    const char* name;
    bool nil;
    std::string bytes;
    int32_t size;
    bool loads;
  };
  // "path cut by its size" loses its last letter, so "eight.ch" is looked for and not found. "size
  // beyond the NUL" carries five more bytes, but the text ends at its first NUL and the load
  // works. Sizes of 1 or less mean the empty path.
  const Case cases[] = {
      {"missing file", false, missing, static_cast<int32_t>(missing.size() + 1), false},
      {"empty path", false, "", 1, false},
      {"nil block", true, "", 12, false},
      {"size 0", false, path, 0, false},
      {"size 1", false, path, 1, false},
      {"negative size", false, path, -exact, false},
      {"a folder", false, folder, static_cast<int32_t>(folder.size() + 1), false},
      {"path cut by its size", false, path, exact - 1, false},
      {"size beyond the NUL", false, path + std::string("\0junk", 5), exact + 5, true},
      {"exact size", false, path, exact, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t size = c.size;
    int32_t id = host.LoadCharacter(c.nil ? nullptr : Block(c.bytes), &size);
    // Only success is compared, since the number itself depends on what was loaded before in this
    // process.
    EXPECT_EQ(id > 0, c.loads);
    EXPECT_EQ(size, c.size);  // LoadCharacter never writes the size
    if (id > 0) {
      EXPECT_EQ(host.UnloadCharacter(id), 0);
    }
  }
}

// Each of the eight low bits stands for one set, and with several bits on, the lowest set that has
// an answer wins: 254 lacks bit 1 and gives c02, 224 starts at 32 and gives b2. Bits above 128 are
// ignored, so 256 alone asks nothing and 256 | 32 equals 32. -1 has every bit on and acts like
// 255.
TEST_F(BlackBoxExports, EachFlagBitSelectsOneDataSet) {
  struct Case {
    int32_t flags;
    const char* answer;
  };
  const Case cases[] = {
      {1, "c01"},
      {2, "c02"},
      {4, "a1"},
      {8, "a2"},
      {16, "b1"},
      {32, "b2"},
      {64, "c1"},
      {128, "c2"},
      {0, ""},
      {256, ""},
      {0x7fffff00, ""},
      {INT32_MIN, ""},
      {256 | 32, "b2"},
      {INT32_MIN | 64, "c1"},
      {255, "c01"},
      {-1, "c01"},
      {254, "c02"},
      {252, "a1"},
      {248, "a2"},
      {240, "b1"},
      {224, "b2"},
      {4 | 16, "a1"},
      {8 | 16, "a2"},
      {16 | 32, "b1"},
      {32 | 64 | 128, "b2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    int32_t id = Load("eight.chr");  // fresh, so once-only sets are full
    ASSERT_GT(id, 0);
    ExpectText(Think(id, "hello", c.flags), c.answer);
    EXPECT_EQ(host.UnloadCharacter(id), 0);
  }
}

// Every utterance reaches the control sets as the operate message, which
// shows exactly what the block carried.
TEST_F(BlackBoxExports, ThinkReadsInboundBlocksAsTheProtocolSays) {
  int32_t id = Load("eight.chr");
  ASSERT_GT(id, 0);
  struct Case {
    const char* name;
    void* block;
    int32_t size;
    std::string heard;
  };
  // The blocks are allocated while the table is built, and each is given away in its one call. A
  // second pass over the table would hand out blocks that have already been freed.
  const Case cases[] = {
      {"nil block", nullptr, 6, "{NOTHINGSAID}"},
      {"size beyond the NUL", Block(std::string("hello\0junk", 10)), 11, "HELLO"},
      {"size 1", Block("hello"), 1, "{NOTHINGSAID}"},
      {"size cutting the text", Block("hello"), 4, "HEL"},
      {"size 0", Block("hello"), 0, "{NOTHINGSAID}"},
      {"exact size", Block("hello"), 6, "HELLO"},
      {"negative size", Block("hello"), -4, "{NOTHINGSAID}"},
      {"double-byte text", Block(Ansi("やあ")), 5, Ansi("やあ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t size = c.size;
    // Data set 02 answers "c02" to everything, so the answer stays the same and what the block
    // carried shows in the operate message alone. Size 4 leaves "hel", heard as "HEL"; nil and
    // sizes of 1 or less count as silence.
    Reply answer = TakeAfter([&] { return host.Think(id, c.block, &size, KIV_DATA02); }, size);
    ExpectText(answer, "c02");
    ExpectText(Get(id, "operatemessage"), c.heard);
  }
}

// Text without tags must come back byte for byte. The inbound rules are those of Think: size 3 of
// "abcdef" gives "ab", and an early NUL ends the text before the size does.
TEST_F(BlackBoxExports, ExpandTagsReturnsPlainTextAsSent) {
  int32_t id = Load("eight.chr");
  ASSERT_GT(id, 0);
  struct Case {
    const char* name;
    void* block;
    int32_t size;
    std::string result;
  };
  std::string japanese = Ansi("日本語のテキスト、です。");
  const Case cases[] = {
      {"ascii", Block("abc"), 4, "abc"},
      {"double-byte", Block(japanese), static_cast<int32_t>(japanese.size() + 1), japanese},
      {"nil block", nullptr, 9, ""},
      {"size 1", Block("abc"), 1, ""},
      {"cut by size", Block("abcdef"), 3, "ab"},
      {"NUL before size", Block(std::string("ab\0cd", 5)), 6, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t size = c.size;
    // The size variable is used in both directions; here it must end up as the length of the
    // result plus one.
    ExpectText(TakeAfter([&] { return host.ExpandTags(id, c.block, &size); }, size), c.result);
  }
}

// ===========================================================================
// Properties

using BlackBoxProperties = OneRemark;

TEST_F(BlackBoxProperties, ReadingEveryKeyOfAFreshCharacter) {
  struct Case {
    const char* key;
    std::optional<std::string> value;
  };
  // nullopt stands for nil, a key the library doesn't know, while "" is a known key without a
  // value. Property names must match exactly, blanks and case included. After the prefix
  // "characterfile." the case is ignored, and an absent key is empty, not nil. "user.sex" is nil
  // because it can't be read.
  const Case cases[] = {
      {"allowexecute", "false"},
      {"operatemessage", ""},
      {"user.myoji", ""},
      {"user.namae", ""},
      {"user.handlename", ""},
      {"user.nickname", ""},
      {"user.birthday", "1899/12/30"},
      {"user.sex", std::nullopt},
      {"characterfile.name", "Alice"},
      {"characterfile.NAME", "Alice"},
      {"characterfile.Name", "Alice"},
      {"characterfile.version", "210"},
      {"characterfile.datac2", "c2.txt"},
      {"characterfile.comment", Ansi("日本語の説明")},
      {"characterfile.mixedkey", "mixed"},
      {"characterfile.MIXEDKEY", "mixed"},
      {"characterfile.padded", "  blanks  "},
      {"characterfile.twice", "first"},
      {"characterfile.nokey", ""},
      {"characterfile.", ""},
      {"characterfile.name ", ""},
      {"CharacterFile.name", std::nullopt},
      {"CHARACTERFILE.name", std::nullopt},
      {"characterfile", std::nullopt},
      {"characterfilename", std::nullopt},
      {"character.name", std::nullopt},
      {"Allowexecute", std::nullopt},
      {"allowExecute", std::nullopt},
      {"allowexecute ", std::nullopt},
      {" allowexecute", std::nullopt},
      {"allowexecute,true", std::nullopt},
      {"OperateMessage", std::nullopt},
      {"User.myoji", std::nullopt},
      {"user.Myoji", std::nullopt},
      {"user.", std::nullopt},
      {"user.birthday ", std::nullopt},
      {"a", std::nullopt},
      {"c", std::nullopt},
      {"o", std::nullopt},
      {"u", std::nullopt},
      {"name", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    int32_t size = static_cast<int32_t>(std::strlen(c.key) + 1);
    int32_t before = size;
    Reply r = TakeAfter([&] { return host.GetProperty(id, Block(c.key), &size); }, size);
    EXPECT_EQ(r.Text, c.value);
    if (c.value) {
      EXPECT_EQ(r.Size, static_cast<int32_t>(c.value->size() + 1));
    } else {
      // With nil as the answer, the size must still be the inbound one.
      EXPECT_EQ(r.Size, before);
    }
  }
}

TEST_F(BlackBoxProperties, SettingEchoesAndReadsBack) {
  struct Step {
    const char* set;
    std::optional<std::string> echo;  // nil: rejected
    const char* key;
    std::string value;  // read back after the step
  };
  const std::nullopt_t no = std::nullopt;
  // The steps run in order on one character, so a refused value must leave the one set before:
  // "user.birthday,2000/1/1" is rejected and 2000/01/01 remains. Only the first comma separates,
  // which is why "たろ,う" arrives whole. A name without a comma clears the text and is echoed with
  // the comma added, while birthday and allowexecute refuse it.
  const Step steps[] = {
      {"allowexecute,true", "allowexecute,true", "allowexecute", "true"},
      {"allowexecute,TRUE", no, "allowexecute", "true"},
      {"allowexecute,false", "allowexecute,false", "allowexecute", "false"},
      {"allowexecute,True", no, "allowexecute", "false"},
      {"allowexecute,1", no, "allowexecute", "false"},
      {"allowexecute, true", no, "allowexecute", "false"},
      {"allowexecute,true,", no, "allowexecute", "false"},
      {"allowexecute", no, "allowexecute", "false"},
      {"user.myoji,山田", Ansi("user.myoji,山田"), "user.myoji", Ansi("山田")},
      {"user.namae,太郎", Ansi("user.namae,太郎"), "user.namae", Ansi("太郎")},
      {"user.handlename,ハンドル", Ansi("user.handlename,ハンドル"), "user.handlename",
       Ansi("ハンドル")},
      {"user.nickname,たろ,う", Ansi("user.nickname,たろ,う"), "user.nickname", Ansi("たろ,う")},
      {"user.nickname, 空 白 ", Ansi("user.nickname, 空 白 "), "user.nickname", Ansi(" 空 白 ")},
      {"user.myoji", "user.myoji,", "user.myoji", ""},
      {"user.namae,", "user.namae,", "user.namae", ""},
      {"user.birthday,2000/01/01", "user.birthday,2000/01/01", "user.birthday", "2000/01/01"},
      {"user.birthday,2000/1/1", no, "user.birthday", "2000/01/01"},
      {"user.birthday,2000/13/01", no, "user.birthday", "2000/01/01"},
      {"user.birthday,2001/02/29", no, "user.birthday", "2000/01/01"},
      {"user.birthday,2000/02/30", no, "user.birthday", "2000/01/01"},
      {"user.birthday,2000/02/29 ", no, "user.birthday", "2000/01/01"},
      {"user.birthday,abcdefghij", no, "user.birthday", "2000/01/01"},
      {"user.birthday,", no, "user.birthday", "2000/01/01"},
      {"user.birthday", no, "user.birthday", "2000/01/01"},
      {"user.birthday,2000/02/29", "user.birthday,2000/02/29", "user.birthday", "2000/02/29"},
      {"user.birthday,1999/12/31", "user.birthday,1999/12/31", "user.birthday", "1999/12/31"},
      {"user.birthday,1850/06/15", "user.birthday,1850/06/15", "user.birthday", "1850/06/15"},
      {"operatemessage,x", no, "operatemessage", ""},
      {"characterfile.name,Bob", no, "characterfile.name", "Alice"},
      {"User.myoji,x", no, "user.myoji", ""},
      {"user.myoji ,x", no, "user.myoji", ""},
      {"unknown,x", no, "user.myoji", ""},
      {",x", no, "user.myoji", ""},
      {",", no, "user.myoji", ""},
      {"", no, "user.myoji", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.set);
    std::string text = Ansi(s.set);
    int32_t size = static_cast<int32_t>(text.size() + 1);
    int32_t before = size;
    Reply echo = TakeAfter([&] { return host.SetProperty(id, Block(text), &size); }, size);
    EXPECT_EQ(echo.Text, s.echo);
    // An accepted setting writes the size of its echo; a refused one leaves the variable as it
    // was.
    EXPECT_EQ(echo.Size, s.echo ? static_cast<int32_t>(s.echo->size() + 1) : before);
    // Reading back after every step, refused ones too, shows that no half-done change stays
    // behind.
    ExpectText(Get(id, s.key), s.value);
  }
}

// "user.sex" can only be written; the SEX tag shows what it holds.
TEST_F(BlackBoxProperties, SexIsWrittenButNeverRead) {
  struct Step {
    const char* set;
    bool accepted;
    const char* sex;
  };
  // The first step sets nothing and shows the starting value. "TRUE" and "1" are refused in either
  // state, so the tag keeps the last accepted value.
  const Step steps[] = {
      {nullptr, false, "False"},        {"user.sex,true", true, "True"},
      {"user.sex,TRUE", false, "True"}, {"user.sex,false", true, "False"},
      {"user.sex,1", false, "False"},   {"user.sex,True", false, "False"},
      {"user.sex", false, "False"},     {"user.sex,true", true, "True"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.set ? s.set : "fresh");
    if (s.set) {
      Reply echo = Set(id, s.set);
      EXPECT_EQ(echo.Text.has_value(), s.accepted);
      if (s.accepted) ExpectText(echo, s.set);
    }
    EXPECT_EQ(Expand(id, "{SEX}"), s.sex);
    // Asked again after every step, so that writing the property doesn't make it readable.
    EXPECT_EQ(Get(id, "user.sex").Text, std::nullopt);
  }
}

// Both characters come from the same file; what is set for one must not show in the other, whose
// values are still those of a fresh load.
TEST_F(BlackBoxProperties, EachCharacterHasItsOwnProfile) {
  int32_t other = Load("alice.chr");
  ASSERT_GT(other, 0);
  ASSERT_TRUE(Set(id, "user.nickname,たろう").Text);
  ASSERT_TRUE(Set(id, "allowexecute,true").Text);
  ASSERT_TRUE(Set(id, "user.birthday,2000/01/01").Text);
  EXPECT_EQ(Get(other, "user.nickname").Text, "");
  EXPECT_EQ(Get(other, "allowexecute").Text, "false");
  EXPECT_EQ(Get(other, "user.birthday").Text, "1899/12/30");
  EXPECT_EQ(Get(id, "user.nickname").Text, Ansi("たろう"));
}

// ===========================================================================
// The registry

using BlackBoxRegistry = EightSets;

TEST_F(BlackBoxRegistry, IdsCountFromOneWithoutGapsAndAreNeverReused) {
  WritePairs("old.chr", {{"version", "209"}, {"name", "Old"}, {"datac2", "c2.txt"}});
  // A library loaded afresh starts the count at 1.
  int32_t a = Load("eight.chr");
  int32_t b = Load("eight.chr");
  int32_t c = Load("eight.chr");
  // Another part of the process may hold the library open with its count already advanced. Then
  // only the distances between the ids can be checked.
  if (freshLibrary) {
    EXPECT_EQ(a, 1);
  }
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, a + 2);
  EXPECT_EQ(host.UnloadCharacter(b), 0);
  // A second release of the same id is refused and answers the id.
  EXPECT_EQ(host.UnloadCharacter(b), b);
  EXPECT_EQ(Think(b, "hello").Text, std::nullopt);
  EXPECT_EQ(Load("missing.chr"), 0);
  // Neither failed load uses up a number: c was a + 2 and the next success is a + 3. The second
  // failure comes later in the loading, after the file was read, so the number may be taken only
  // at the very end.
  EXPECT_EQ(Load("old.chr"), 0);  // fails after its file was read
  int32_t d = Load("eight.chr");
  EXPECT_EQ(d, a + 3);
  EXPECT_EQ(host.UnloadCharacter(d), 0);
  // d is free again but isn't given out a second time; otherwise a host with a stale id would
  // speak to the wrong character.
  int32_t e = Load("eight.chr");
  EXPECT_EQ(e, a + 4);
  EXPECT_EQ(Think(b, "hello").Text, std::nullopt);
  EXPECT_EQ(Think(d, "hello").Text, std::nullopt);
  for (int32_t id : {a, c, e}) {
    SCOPED_TRACE(id);
    ExpectText(Think(id, "hello"), "c01");
    EXPECT_EQ(host.UnloadCharacter(id), 0);
  }
  // Id 0 belongs to no character; its answer is 0 either way.
  EXPECT_EQ(host.UnloadCharacter(0), 0);
}

// A host that lets the library go with characters 1, 3 and 4 still loaded:
// all are released, in load order, each writing its variables file. 1 and 3
// share one file, so the one released last leaves its name and value.
TEST(BlackBoxLibraryLifetime, UnloadingTheLibraryReleasesInLoadOrder) {
  // No fixture is used here, because its member would keep the library in memory. If something
  // else holds it, closing our handle wouldn't unload it and the test would prove nothing.
  if (LibraryIsLoaded()) GTEST_SKIP() << "another part of this process holds the library open";
  TempDir dir;
  dir.WriteLines("c.txt", {"c"});
  auto write = [&](const std::string& file, const std::string& name) {
    dir.WriteLines(file, {"version", "210", "name", name, "datac2", "c.txt"});
  };
  auto path = [&](const std::string& file) { return Ansi(kiv::test::Utf8(dir.File(file))); };
  {
    Library host;
    ASSERT_TRUE(host.Valid());
    // The file is written anew between the loads. The name is read at load time, so 1 is "early"
    // and 3 is "late", although both belong to shared.chr and share shared.tvs.
    write("shared.chr", "early");
    int32_t first = host.Load(path("shared.chr"));
    write("middle.chr", "middle");
    int32_t middle = host.Load(path("middle.chr"));
    write("shared.chr", "late");
    int32_t third = host.Load(path("shared.chr"));
    write("last.chr", "last");
    int32_t last = host.Load(path("last.chr"));
    ASSERT_EQ(first, 1);
    ASSERT_EQ(middle, 2);
    ASSERT_EQ(third, 3);
    ASSERT_EQ(last, 4);
    EXPECT_EQ(host.Expand(first, "{COUNT50:1}").Text, "{COUNT50:1}");
    EXPECT_EQ(host.Expand(third, "{COUNT50:3}").Text, "{COUNT50:3}");
    // Taken out of the middle, so the order must also hold for a list with a gap.
    EXPECT_EQ(host.UnloadCharacter(middle), 0);
  }
  // Without this the checks below could pass for the wrong reason, with the library still in
  // memory.
  EXPECT_EQ(dlopen(KIV_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
  VariablesFile shared = Decipher(dir.ReadBytes("shared.tvs"));
  // The key of the file is the name of the character that wrote it last. "late" and the value 3
  // together show that character 3 was released after 1.
  EXPECT_EQ(shared.Key, "late");
  ASSERT_EQ(shared.Plain.size(), 150u);
  EXPECT_EQ(shared.Plain[50], "3");
  EXPECT_EQ(Decipher(dir.ReadBytes("middle.tvs")).Key, "middle");
  EXPECT_EQ(Decipher(dir.ReadBytes("last.tvs")).Key, "last");
}

// A host that lets the library go while an entrusted program still runs:
// dlclose returns at once (it holds the loader's lock while the characters
// go, so nothing may wait for that lock then), the library leaves memory,
// the character writes its variables, and a library loaded again starts
// afresh at id 1, with no report from the old character's program. A hang
// fails the test through the watchdog instead of holding up the run.
TEST(BlackBoxLibraryLifetime, UnloadingWhileAnEntrustedProgramRunsReleasesEverything) {
  if (LibraryIsLoaded()) GTEST_SKIP() << "another part of this process holds the library open";
  TempDir dir;
  dir.WriteLines("c.txt", {"c"});
  dir.WriteLines("slow.chr", {"version", "210", "name", "slow", "datac2", "c.txt"});
  // Runs for three seconds and then writes into the file named by its first argument, long enough
  // to be still running when the library is closed.
  dir.WriteBytes("sleep.sh", "#!/bin/sh\nsleep 3\necho done > \"$1\"\n");
  std::filesystem::permissions(dir.Path() / "sleep.sh", std::filesystem::perms::owner_all);
  const std::string path = Ansi(kiv::test::Utf8(dir.File("slow.chr")));

  std::mutex lock;
  std::condition_variable unloaded;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> held(lock);
    // The predicate covers both a wake-up without a reason and a signal sent before the wait
    // began; a bare wait would miss the latter and sit out the full 20 seconds.
    if (!unloaded.wait_for(held, std::chrono::seconds(20), [&] { return done; })) {
      std::fprintf(stderr, "dlclose did not return while the entrusted program ran\n");
      // _Exit leaves without running destructors or exit handlers, which could get stuck on the
      // same lock as the call that hangs.
      std::_Exit(1);
    }
  });
  auto start = std::chrono::steady_clock::now();
  {
    Library host;
    ASSERT_TRUE(host.Valid());
    const int32_t id = host.Load(path);
    ASSERT_EQ(id, 1);
    // Programs may be started only after this property is set; it is "false" for a new character.
    host.Set(id, "allowexecute,true");
    EXPECT_EQ(host.Expand(id, "{COUNT50:7}{ENTRUSTsleep.sh|x}").Text, "{COUNT50:7}True");
    // Taken again as the last statement of the block, so the time measured is the closing of the
    // library alone, without loading and starting the program.
    start = std::chrono::steady_clock::now();
  }
  const auto took = std::chrono::steady_clock::now() - start;
  {
    std::lock_guard<std::mutex> held(lock);
    // Set under the lock, so the watchdog can't test the flag and fall asleep between this change
    // and the signal.
    done = true;
  }
  unloaded.notify_one();
  watchdog.join();
  // The program needs three seconds, so a closing that waited for it couldn't stay below two.
  EXPECT_LT(took, std::chrono::seconds(2)) << "dlclose waited for the program";

  EXPECT_EQ(dlopen(KIV_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed";
  VariablesFile saved = Decipher(dir.ReadBytes("slow.tvs"));
  ASSERT_EQ(saved.Plain.size(), 150u);
  EXPECT_EQ(saved.Plain[50], "7");

  Library again;
  ASSERT_TRUE(again.Valid());
  const int32_t id = again.Load(path);
  EXPECT_EQ(id, 1);
  // The count comes back from the variables file, while the state of the program doesn't:
  // ENDENTRUST is False, though the old program may have ended by now.
  EXPECT_EQ(again.Expand(id, "{COUNT50}|{ENDENTRUST}").Text, "7|False");
}

// ===========================================================================
// Loading a character

using BlackBoxLoading = BlackBox;

TEST_F(BlackBoxLoading, TheVersionMustBeADecimalIntegerOf210OrMore) {
  dir.WriteLines("c2.txt", {"c"});
  struct Case {
    const char* version;  // nullptr: no "version" pair
    bool loads;
  };
  // The value must be a decimal integer from start to end and at least 210. A leading zero is
  // accepted, but a hexadecimal form, digits in full width, a decimal point or letters after the
  // number are not.
  const Case cases[] = {
      {"210", true},     {"211", true},   {"1000", true},    {"0210", true},
      {"209", false},    {"0", false},    {"-210", false},   {"", false},
      {nullptr, false},  {"2.10", false}, {"2.1.0", false},  {"abc", false},
      {"210abc", false}, {"$D2", false},  {"２１０", false}, {"210.0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version ? c.version : "absent");
    Pairs pairs = {{"name", "Vee"}, {"datac2", "c2.txt"}};
    // Put in front for the usual order of a character file; the row without a version leaves the
    // pair out altogether.
    if (c.version) pairs.insert(pairs.begin(), {"version", c.version});
    WritePairs("vee.chr", pairs);
    // Removed before each row, so that the file's presence tells about this load and not an
    // earlier one.
    fs::remove(dir.Path() / "vee.tvs");
    int32_t id = Load("vee.chr");
    EXPECT_EQ(id > 0, c.loads);
    // A rejected character leaves no variables file behind.
    EXPECT_EQ(Exists("vee.tvs"), c.loads);
    if (id > 0) {
      EXPECT_EQ(host.UnloadCharacter(id), 0);
    }
  }
}

TEST_F(BlackBoxLoading, ACharacterFileNeedsANameOrAFolder) {
  dir.WriteLines("c2.txt", {"c"});
  dir.WriteLines("data/c2.txt", {"c"});
  struct Case {
    const char* name;
    Lines lines;
    bool loads;
    const char* variables;  // where the variables file lies when loaded
  };
  // A name or a folder is enough, but one of them must have a value. Keys match in any case, yet a
  // blank after the key makes it another key. An empty first line shifts the pairs: the empty line
  // becomes a key with the value "version", and nothing after it fits.
  const Case cases[] = {
      {"name only", {"version", "210", "name", "Zed", "datac2", "c2.txt"}, true, "zed.tvs"},
      {"keys in capitals", {"VERSION", "210", "Name", "Zed", "DATAC2", "c2.txt"}, true, "zed.tvs"},
      {"folder only",
       {"version", "210", "folder", "data", "datac2", "c2.txt"},
       true,
       "data/zed.tvs"},
      {"neither", {"version", "210", "datac2", "c2.txt"}, false, nullptr},
      {"both empty",
       {"version", "210", "name", "", "folder", "", "datac2", "c2.txt"},
       false,
       nullptr},
      {"key with a trailing blank",
       {"version", "210", "name ", "Zed", "datac2", "c2.txt"},
       false,
       nullptr},
      {"pairs shifted by an empty line",
       {"", "version", "210", "name", "Zed", "datac2", "c2.txt"},
       false,
       nullptr},
      {"empty file", {}, false, nullptr},
      {"a single line", {"name"}, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir.Path() / "zed.tvs");
    // With "folder" set, the variables file lies in that folder, so both places are cleared.
    fs::remove(dir.Path() / "data" / "zed.tvs");
    if (c.lines.empty()) {
      dir.WriteBytes("zed.chr", "");
    } else {
      dir.WriteLines("zed.chr", c.lines);
    }
    int32_t id = Load("zed.chr");
    EXPECT_EQ(id > 0, c.loads);
    if (c.variables) {
      EXPECT_TRUE(Exists(c.variables));
    } else {
      EXPECT_FALSE(Exists("zed.tvs"));
    }
    if (id > 0) {
      EXPECT_EQ(host.UnloadCharacter(id), 0);
    }
  }
}

TEST_F(BlackBoxLoading, ACharacterNeedsOneAvailableEntry) {
  dir.WriteLines("empty.txt", {});
  dir.WriteBytes("nothing.txt", "");
  // For B and control data, a line needs a comma between its condition and its answer. These have
  // none, so nothing is loaded from them, though the same lines would do for C.
  dir.WriteLines("short.txt", {"hello", "{PRIOR}", "x"});
  dir.WriteLines("markers.txt", {"{PRIOR}", "{prior}", "{ENDOFDATA}", "after the end"});
  dir.WriteLines("ended.txt", {"{ENDOFDATA}", "never read"});
  // In B data the markers, too, have the form of a two-part line. The line after the end marker
  // would be a good entry if it were read.
  dir.WriteLines("prior-b.txt", {"{PRIOR},-", "{ENDOFDATA},-", "hello,never"});
  dir.WriteLines("cond.txt", {"true,x"});
  dir.WriteLines("one.txt", {"ひとつ"});
  dir.WriteLines("blank.txt", {""});
  // A header with nothing after it: the file is recognised as enciphered but holds no entry.
  dir.WriteBytes("header-only.txt", HeaderLine("key") + "\r\n");
  struct Case {
    const char* name;
    Pairs data;
    bool loads;
  };
  // Markers, missing files and lines that don't fit aren't entries. An empty line in C data is
  // one, an empty remark. A single entry anywhere is enough, even when other files of the list are
  // missing.
  const Case cases[] = {
      {"no data keys", {}, false},
      {"only missing files",
       {{"data01", "x.txt"}, {"datab2", "y.txt z.txt"}, {"datac1", "w.txt"}},
       false},
      {"empty files", {{"datac2", "nothing.txt"}, {"datab2", "nothing.txt"}}, false},
      {"lines too short for B and control",
       {{"datab2", "short.txt"}, {"data02", "short.txt"}},
       false},
      {"only markers in C", {{"datac2", "markers.txt"}}, false},
      {"C data after its end marker", {{"datac1", "ended.txt"}}, false},
      {"only markers in B", {{"datab1", "prior-b.txt"}}, false},
      {"enciphered header alone", {{"datac2", "header-only.txt"}}, false},
      {"one remark in datac2", {{"datac2", "one.txt"}}, true},
      {"one condition in data01", {{"data01", "cond.txt"}}, true},
      {"one empty remark", {{"datac1", "blank.txt"}}, true},
      {"one entry among missing files", {{"datab2", "x.txt"}, {"datac2", "y.txt one.txt"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir.Path() / "dee.tvs");
    WriteCharacter("dee.chr", "Dee", c.data);
    int32_t id = Load("dee.chr");
    EXPECT_EQ(id > 0, c.loads);
    // A character that is refused for lack of data must not have created its variables file before
    // that.
    EXPECT_EQ(Exists("dee.tvs"), c.loads);
    if (id > 0) {
      EXPECT_EQ(host.UnloadCharacter(id), 0);
    }
  }
}

// Data files and the variables file lie in the data folder: the character
// file's folder plus "folder".
TEST_F(BlackBoxLoading, TheDataFolderHoldsDataAndVariables) {
  struct Case {
    const char* folder;
    const char* data;  // where the data file is put
    const char* variables;
  };
  // A separator at the end changes nothing, and a backslash counts as a separator, so "sub",
  // "sub/" and "sub\\" name the same folder.
  const Case cases[] = {
      {"", "c.txt", "bee.tvs"},
      {"sub", "sub/c.txt", "sub/bee.tvs"},
      {"sub/", "sub/c.txt", "sub/bee.tvs"},
      {"sub\\", "sub/c.txt", "sub/bee.tvs"},
      {"a/b", "a/b/c.txt", "a/b/bee.tvs"},
      {"a\\b", "a/b/c.txt", "a/b/bee.tvs"},
      {"データ", "データ/c.txt", "データ/bee.tvs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // A folder of its own for every row, since the rows use the same file names and would
    // otherwise find each other's data.
    TempDir own;
    own.WriteLines(c.data, {"ここ"});
    own.WriteLines("bee.chr",
                   {"version", "210", "name", "Bee", "folder", c.folder, "datac2", "c.txt"});
    int32_t id = host.Load(Ansi(kiv::test::Utf8(own.File("bee.chr"))));
    ASSERT_GT(id, 0);
    // u8path reads the name as UTF-8, which the Japanese folder needs.
    EXPECT_TRUE(fs::exists(own.Path() / fs::u8path(c.variables)));
    ExpectText(Think(id, "x"), Ansi("ここ"));
    EXPECT_EQ(host.UnloadCharacter(id), 0);
    // The key is the character's name, not the name of its file or folder.
    EXPECT_EQ(Decipher(own.ReadBytes(c.variables)).Key, "Bee");
  }
}

TEST_F(BlackBoxLoading, TheVariablesFileIsNamedAfterTheCharacterFile) {
  dir.WriteLines("c.txt", {"c"});
  struct Case {
    const char* file;
    const char* variables;
  };
  // The last extension is replaced, whatever it is, and a name without one gets ".tvs" added.
  // "my.alice.chr" loses only its last part.
  const Case cases[] = {
      {"alice.chr", "alice.tvs"}, {"alice", "alice.tvs"},       {"my.alice.chr", "my.alice.tvs"},
      {"alice.txt", "alice.tvs"}, {"キャラ.chr", "キャラ.tvs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteCharacter(c.file, "Named", {{"datac2", "c.txt"}});
    int32_t id = Load(c.file);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(fs::exists(dir.Path() / fs::u8path(c.variables)));
    EXPECT_EQ(host.UnloadCharacter(id), 0);
    EXPECT_EQ(Decipher(dir.ReadBytes(c.variables)).Key, "Named");
    // Three rows lead to the same alice.tvs, so a file left over would make the next row pass
    // without having been written.
    fs::remove(dir.Path() / fs::u8path(c.variables));
    fs::remove(dir.Path() / fs::u8path(c.file));
  }
}

// The once-only remark set is drained to count what a data list loaded.
TEST_F(BlackBoxLoading, DataListsAreCommaTextRelativeToTheDataFolder) {
  dir.WriteLines("x.txt", {"x"});
  dir.WriteLines("y.txt", {"y"});
  dir.WriteLines("my file.txt", {"z"});
  dir.WriteLines("my,file.txt", {"q"});
  dir.WriteLines("sub/w.txt", {"w"});
  struct Case {
    const char* list;
    std::multiset<std::string> answers;
  };
  // Commas, blanks and tabs separate, and quotes keep a name with a blank or comma together. Empty
  // parts and missing files are skipped. A file named twice is loaded twice, which is why the
  // answers are a multiset.
  const Case cases[] = {
      {"x.txt", {"x"}},
      {"x.txt,y.txt", {"x", "y"}},
      {"x.txt y.txt", {"x", "y"}},
      {"x.txt, y.txt", {"x", "y"}},
      {"x.txt\ty.txt", {"x", "y"}},
      {"  x.txt  ,  y.txt  ", {"x", "y"}},
      {"\"my file.txt\"", {"z"}},
      {"\"my,file.txt\" x.txt", {"q", "x"}},
      {"x.txt,x.txt", {"x", "x"}},
      {"x.txt x.txt y.txt", {"x", "x", "y"}},
      {"x.txt,missing.txt,y.txt", {"x", "y"}},
      {"x.txt,,y.txt", {"x", "y"}},
      {",x.txt,", {"x"}},
      {"sub/w.txt", {"w"}},
      {"sub\\w.txt", {"w"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    WriteCharacter("list.chr", "List", {{"datac1", c.list}});
    int32_t id = Load("list.chr");
    ASSERT_GT(id, 0);
    std::multiset<std::string> answers;
    // Ten turns are more than the largest row holds, three entries; the first empty answer shows
    // that the set is used up. The input differs from turn to turn, so no utterance counts as a
    // repetition.
    for (int i = 0; i < 10; ++i) {
      std::string answer = Answer(id, std::string("x").append(std::to_string(i)), KIV_DATAC1);
      if (answer.empty()) break;
      answers.insert(answer);
    }
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(host.UnloadCharacter(id), 0);
  }
}

// Files of one list are read in list order into one run of entries: no
// priority boundary falls between two files.
TEST_F(BlackBoxLoading, FilesOfAListLoadInOrderAsOneRun) {
  dir.WriteLines("p1.txt", {"a", "{PRIOR}", "b"});
  dir.WriteLines("p2.txt", {"c"});
  struct Case {
    const char* list;
    std::vector<std::set<std::string>> groups;  // handed out group by group
  };
  // {PRIOR} ends a group: everything before it is handed out before anything after it. With p1
  // first, "a" comes alone and then b and c in any order, because the end of p1 sets no boundary.
  // With p2 first, c and a share the first group.
  const Case cases[] = {
      {"p1.txt p2.txt", {{"a"}, {"b", "c"}}},
      {"p2.txt p1.txt", {{"c", "a"}, {"b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    WriteCharacter("run.chr", "Run", {{"datac1", c.list}});
    int32_t id = Load("run.chr");
    ASSERT_GT(id, 0);
    int turn = 0;
    for (const std::set<std::string>& group : c.groups) {
      std::set<std::string> given;
      // Draws as many times as the group has entries, so a second group that started too early
      // would leave a foreign answer in the set.
      for (size_t i = 0; i < group.size(); ++i) {
        given.insert(Answer(id, std::string("x").append(std::to_string(turn++)), KIV_DATAC1));
      }
      EXPECT_EQ(given, group);
    }
    // All entries are spent, so nothing was loaded beyond the groups listed.
    EXPECT_EQ(Answer(id, "end", KIV_DATAC1), "");
    EXPECT_EQ(host.UnloadCharacter(id), 0);
  }
}

TEST_F(BlackBoxLoading, TheFirstLoadWritesAnUnkeyedVariablesFile) {
  dir.WriteLines("c.txt", {"c"});
  WriteCharacter("alice.chr", "Alice", {{"datac2", "c.txt"}});
  int32_t id = Load("alice.chr");
  ASSERT_GT(id, 0);
  std::string bytes = dir.ReadBytes("alice.tvs");
  Lines lines = SplitLines(bytes);
  // One header line and the 150 values.
  ASSERT_EQ(lines.size(), 151u);
  // The file made on loading has the bare word as its header, so the values below it are plain and
  // can be compared without deciphering.
  EXPECT_EQ(lines[0], "encrypted");
  EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), DefaultVariables());
  // The first LF must directly follow the first CR; for a lone LF the two positions would not fit
  // together.
  EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1);  // CR LF line ends
  // Tags change the slots in memory only; the file waits for the release.
  EXPECT_EQ(Expand(id, "{COUNT50:4}"), "{COUNT50:4}");
  // Read again to show that the tag has not touched the file; the new value appears only after the
  // release below.
  EXPECT_EQ(dir.ReadBytes("alice.tvs"), bytes);
  EXPECT_EQ(host.UnloadCharacter(id), 0);
  VariablesFile file = Decipher(dir.ReadBytes("alice.tvs"));
  EXPECT_EQ(file.Key, "Alice");
  ASSERT_EQ(file.Plain.size(), 150u);
  EXPECT_EQ(file.Plain[50], "4");
}

TEST_F(BlackBoxLoading, AnExistingVariablesFileIsLeftUntilTheRelease) {
  dir.WriteLines("c.txt", {"c"});
  WriteCharacter("alice.chr", "Alice", {{"datac2", "c.txt"}});
  Lines plain = DefaultVariables();
  plain[50] = "9";
  // Enciphered with a name that isn't this character's. The key has to come from the file's header
  // for the 9 to be read.
  std::string bytes = JoinCrLf(Encipher(plain, "Someone"));
  dir.WriteBytes("alice.tvs", bytes);
  int32_t id = Load("alice.chr");
  ASSERT_GT(id, 0);
  // Loading reads an existing file without rewriting it. The release then writes it with the
  // character's own name as the key.
  EXPECT_EQ(dir.ReadBytes("alice.tvs"), bytes);
  EXPECT_EQ(Expand(id, "{COUNT50}"), "9");
  EXPECT_EQ(host.UnloadCharacter(id), 0);
  EXPECT_EQ(Decipher(dir.ReadBytes("alice.tvs")).Key, "Alice");
}

// A character without a name (valid through its folder) reads its variables
// but never writes them back.
TEST_F(BlackBoxLoading, ANamelessCharacterIsNeverWrittenBack) {
  dir.WriteLines("data/c.txt", {"c"});
  WritePairs("anon.chr", {{"version", "210"}, {"folder", "data"}, {"datac2", "c.txt"}});
  int32_t id = Load("anon.chr");
  ASSERT_GT(id, 0);
  std::string bytes = dir.ReadBytes("data/anon.tvs");
  // The file made by the load is still there, with its bare header.
  EXPECT_EQ(SplitLines(bytes).front(), "encrypted");
  EXPECT_EQ(Expand(id, "{COUNT50:5}{FLAG99:TRUE}"), "{COUNT50:5}{FLAG99:TRUE}");
  EXPECT_EQ(host.UnloadCharacter(id), 0);
  // Both tags were accepted in memory, but the release leaves the file byte for byte as it was.
  EXPECT_EQ(dir.ReadBytes("data/anon.tvs"), bytes);
}

// Two loads of one file share nothing in memory: used entries, counts, texts and turns belong to
// the single character. That "two" still has its once-only remark after "one" has used its own
// shows this.
TEST_F(BlackBoxLoading, EveryLoadIsAnIndependentCharacter) {
  dir.WriteLines("c1.txt", {"only once"});
  WriteCharacter("twin.chr", "Twin", {{"datac1", "c1.txt"}});
  int32_t one = Load("twin.chr");
  int32_t two = Load("twin.chr");
  ASSERT_GT(one, 0);
  ASSERT_EQ(two, one + 1);
  EXPECT_EQ(Answer(one, "a"), "only once");
  EXPECT_EQ(Answer(one, "b"), "");
  EXPECT_EQ(Answer(two, "a"), "only once");
  EXPECT_EQ(Expand(one, "{COUNT01:3}{MEMO60:x}"), "{COUNT01:3}{MEMO60:x}");
  // A count that was never set reads 0, while an empty text leaves its tag standing.
  EXPECT_EQ(Expand(two, "{COUNT01}/{MEMO60}"), "0/{MEMO60}");
  // Two Thinks were made with this character, so its turn is 2, the one without an answer
  // included.
  EXPECT_EQ(Expand(one, "{TURN}/{COUNT01}/{MEMO60}"), "2/3/x");
  EXPECT_EQ(Expand(two, "{TURN}"), "1");
  // Used entries live in memory only: a new load has them all again.
  EXPECT_EQ(host.UnloadCharacter(one), 0);
  int32_t three = Load("twin.chr");
  EXPECT_EQ(Answer(three, "a"), "only once");
}

TEST_F(BlackBoxLoading, AFreshCharacterStartsEmpty) {
  dir.WriteLines("c.txt", {"c"});
  WriteCharacter("new.chr", "New", {{"datac2", "c.txt"}});
  int32_t id = Load("new.chr");
  ASSERT_GT(id, 0);
  EXPECT_EQ(Get(id, "user.birthday").Text, "1899/12/30");
  EXPECT_EQ(Get(id, "allowexecute").Text, "false");
  for (const char* key :
       {"user.myoji", "user.namae", "user.handlename", "user.nickname", "operatemessage"}) {
    SCOPED_TRACE(key);
    ExpectText(Get(id, key), "");
  }
  EXPECT_EQ(Expand(id, "{TURN}|{COUNT00}|{COUNT99}|{FLAG00}|{FLAG99}"), "0|0|0|False|False");
  // An empty text and a missing previous utterance or answer have nothing to show, so their tags
  // remain; numbers and flags have a value from the start.
  EXPECT_EQ(Expand(id, "{MEMO00}{MEMO99}{PREV}{PREVANSWER}"), "{MEMO00}{MEMO99}{PREV}{PREVANSWER}");
}

// ===========================================================================
// Thinking

using BlackBoxThink = BlackBox;

// What the user typed as the engine keeps it: braces and square brackets
// full-width, everything else as typed.
std::string AsData(std::string utf8) {
  const std::pair<const char*, const char*> wide[] = {
      {"{", "｛"}, {"}", "｝"}, {"[", "［"}, {"]", "］"}};
  for (const auto& [from, to] : wide) {
    // One byte is replaced by a bracket of three bytes in UTF-8, and the search goes on three
    // bytes later, just behind the new one.
    for (size_t at = utf8.find(from); at != std::string::npos; at = utf8.find(from, at + 3)) {
      utf8.replace(at, 1, to);
    }
  }
  return utf8;
}

// The operate message shows the normalised, marked utterance whenever a
// control set is selected; {PREV} and {TURN} show the input as typed (its
// braces as data) and the count.
TEST_F(BlackBoxThink, UtterancesAreMarkedAndNormalised) {
  dir.WriteLines("c.txt", {"c"});
  WriteCharacter("m.chr", "Em", {{"datac2", "c.txt"}});
  int32_t id = Load("m.chr");
  ASSERT_GT(id, 0);
  struct Step {
    const char* said;
    int32_t flags;
    const char* heard;  // the operate message afterwards
  };
  // The marker for a repetition depends on the text as typed, not as heard: "Hello" after "hello"
  // sounds the same but isn't marked. Utterances sent without a control set still count as the
  // previous one, which is why "x" with flags 3 is marked after "x" with 0. Silence has its own
  // marker and gets no second one.
  const Step steps[] = {
      {"", 2, "{NOTHINGSAID}"},
      {"", 2, "{NOTHINGSAID}"},
      {"hello", 2, "HELLO"},
      {"hello", 2, "HELLO{REPEATED}"},
      {"hello", 1, "HELLO{REPEATED}"},
      {"Hello", 3, "HELLO"},
      {"ｈｅｌｌｏ", 3, "HELLO"},
      {"ｈｅｌｌｏ", 3, "HELLO{REPEATED}"},
      {"hello", 32, ""},
      {"hello", 3, "HELLO{REPEATED}"},
      {"おはよう！　ａｂｃ？", 255, "おはよう! ABC?"},
      {"", 3, "{NOTHINGSAID}"},
      {"x", 0, ""},
      {"x", 3, "X{REPEATED}"},
      // Typed braces are data (full-width); the marker is the engine's own.
      {"{repeated}", 3, "｛REPEATED｝"},
      {"{repeated}", 3, "｛REPEATED｝{REPEATED}"},
      {"｛repeated｝", 3, "｛REPEATED｝"},
  };
  int turn = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.said) + " / " + std::to_string(s.flags));
    Think(id, s.said, s.flags);
    // Every call is a turn, even an empty utterance or one with no set selected.
    ++turn;
    ExpectText(Get(id, "operatemessage"), Ansi(s.heard));
    EXPECT_EQ(Expand(id, "{TURN}"), std::to_string(turn));
    // After an empty utterance there is nothing to show, and the tag itself stays as a remnant.
    std::string prev = *s.said ? Ansi(AsData(s.said)) : "{PREV}";  // empty: a remnant
    EXPECT_EQ(host.Expand(id, "{PREV}").Text, prev);
  }
}

// Answers leave Think exactly as the data hold them: tags unexpanded, case
// and width as written.
TEST_F(BlackBoxThink, AnswersKeepTheirTags) {
  dir.WriteLines("b2.txt", {"hello,今日は{MEMO01}と{ＴＵＲＮ}ですabcＡＢＣ"});
  WriteCharacter("t.chr", "Tee", {{"datab2", "b2.txt"}});
  int32_t id = Load("t.chr");
  ASSERT_GT(id, 0);
  Expand(id, "{MEMO01:晴れ}");
  Reply answer = Think(id, "hello");
  // Also the tag in full-width letters leaves Think untouched; it is understood later by
  // ExpandTags, where {ＴＵＲＮ} gives 1 for this single turn.
  ExpectText(answer, Ansi("今日は{MEMO01}と{ＴＵＲＮ}ですabcＡＢＣ"));
  EXPECT_EQ(host.Expand(id, *answer.Text).Text, Ansi("今日は晴れと1ですabcＡＢＣ"));
}

// Control conditions run after the operate message is set, so they can
// react to the marked utterance.
TEST_F(BlackBoxThink, ControlConditionsSeeTheMarkedUtterance) {
  dir.WriteLines("d02.txt",
                 {"{EQ{OPERATEMESSAGE}|HELLO},greet", "{LIKE{OPERATEMESSAGE}|REPEATED},again",
                  "{LIKE{OPERATEMESSAGE}|NOTHINGSAID},silent"});
  WriteCharacter("k.chr", "Kay", {{"data02", "d02.txt"}});
  int32_t id = Load("k.chr");
  ASSERT_GT(id, 0);
  struct Step {
    const char* said;
    const char* answer;
  };
  // The second "hello" arrives as "HELLO{REPEATED}", so the test for equality fails and the search
  // for REPEATED succeeds. "Hello" after a silence is no repetition and is greeted again. The
  // first "bye" fits no condition and gives the empty answer.
  const Step steps[] = {
      {"hello", "greet"}, {"hello", "again"}, {"", "silent"},     {"Hello", "greet"},
      {"bye", ""},        {"bye", "again"},   {"HELLO", "greet"}, {"", "silent"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.said);
    ExpectText(Think(id, s.said, KIV_CONTROL_DATA), s.answer);
  }
}

// Conditions are expanded for their own character: a flag set through
// ExpandTags decides the next Think.
TEST_F(BlackBoxThink, ControlConditionsReadTheCharactersVariables) {
  dir.WriteLines("d02.txt", {"{flag01},flagged", "{==2|{COUNT60}},counted"});
  WriteCharacter("f.chr", "Ef", {{"data02", "d02.txt"}});
  int32_t id = Load("f.chr");
  int32_t other = Load("f.chr");
  ASSERT_GT(id, 0);
  struct Step {
    const char* tags;
    const char* answer;
  };
  // {FLAG01!} turns the flag over, here from true back to false. The count answers at 2 only: "++"
  // makes it 3 and the condition no longer holds.
  const Step steps[] = {
      {"", ""},
      {"{FLAG01:TRUE}", "flagged"},
      {"{FLAG01!}", ""},
      {"{COUNT60:2}", "counted"},
      {"{COUNT60++}", ""},
  };
  int turn = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tags);
    Expand(id, s.tags);
    ExpectText(Think(id, std::string("t").append(std::to_string(turn++)), KIV_DATA02), s.answer);
    // The second character hears similar inputs but keeps its own variables, so its conditions
    // never become true.
    ExpectText(Think(other, std::string("t").append(std::to_string(turn)), KIV_DATA02), "");
  }
}

TEST_F(BlackBoxThink, OperateMessageFollowsTheSelection) {
  dir.WriteLines("c.txt", {"c"});
  WriteCharacter("o.chr", "Oh", {{"datac2", "c.txt"}});
  int32_t id = Load("o.chr");
  ASSERT_GT(id, 0);
  // Only bits 1 and 2, the control sets, make the engine keep an operate message. 252 is 255
  // without both and leaves it empty, 257 has bit 1 beside an ignored one, and the lone sign bit
  // doesn't disturb bit 2. The message must also be cleared again, so rows with and without it
  // alternate.
  const std::pair<int32_t, bool> cases[] = {
      {0, false},   {1, true},   {4, false},   {2, true},   {8, false}, {3, true},
      {252, false}, {255, true}, {256, false}, {257, true}, {-1, true}, {INT32_MIN | 2, true},
      {128, false},
  };
  int row = 0;
  for (const auto& [flags, control] : cases) {
    SCOPED_TRACE(flags);
    // A new input for every row, so the expected text needs no marker for a repetition.
    std::string said = std::string("q").append(std::to_string(row++));
    Think(id, said, flags);
    std::string heard = control ? std::string("Q").append(std::to_string(row - 1)) : "";
    ExpectText(Get(id, "operatemessage"), heard);
  }
}

TEST_F(BlackBoxThink, SetsAreAskedInOrderUntilOneAnswers) {
  dir.WriteLines("d01.txt", {"{EQ{OPERATEMESSAGE}|CTL},c01"});
  dir.WriteLines("d02.txt", {"{EQ{OPERATEMESSAGE}|CTL},c02"});
  dir.WriteLines("a1.txt", {".*,hello,a1"});
  dir.WriteLines("a2.txt", {".*,hello,a2"});
  dir.WriteLines("b1.txt", {"hello,b1"});
  dir.WriteLines("b2.txt", {"hello|bye,b2"});
  dir.WriteLines("c1.txt", {"c1"});
  dir.WriteLines("c2.txt", {"c2"});
  WriteCharacter("all.chr", "All",
                 {{"data01", "d01.txt"},
                  {"data02", "d02.txt"},
                  {"dataa1", "a1.txt"},
                  {"dataa2", "a2.txt"},
                  {"datab1", "b1.txt"},
                  {"datab2", "b2.txt"},
                  {"datac1", "c1.txt"},
                  {"datac2", "c2.txt"}});
  struct Case {
    int32_t flags;
    const char* said;
    std::set<std::string> answers;
  };
  // Taking bits away lets the next set speak: 255 - 4 is without A1, 255 - 12 without both A sets,
  // and 255 - 28 also without B1. "xyz" fits nothing before the C sets, where a draw decides
  // between c1 and c2. 60 has the A and B sets alone, which don't know "ctl".
  const Case cases[] = {
      {255, "ctl", {"c01"}},      {254, "ctl", {"c02"}},       {255, "hello", {"a1"}},
      {255 - 4, "hello", {"a2"}}, {255 - 12, "hello", {"b1"}}, {255 - 28, "hello", {"b2"}},
      {255, "bye", {"b2"}},       {255, "xyz", {"c1", "c2"}},  {255 - 64, "xyz", {"c2"}},
      {255 - 128, "xyz", {"c1"}}, {3, "hello", {""}},          {60, "ctl", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " " + c.said);
    int32_t id = Load("all.chr");
    ASSERT_GT(id, 0);
    // count() tests membership, because the row with both C sets has two right answers.
    EXPECT_TRUE(c.answers.count(Answer(id, c.said, c.flags)));
    EXPECT_EQ(host.UnloadCharacter(id), 0);
  }
}

// Once an answer is found, later sets are not asked: a once-only entry of a
// later set stays available, and control conditions are evaluated only as
// far as the walk goes.
TEST_F(BlackBoxThink, AnAnswerLeavesLaterSetsUnasked) {
  // The first condition works as a probe: evaluating it raises COUNT01 and never gives a true
  // result, so the counter tells how often the set was asked.
  dir.WriteLines("d01.txt", {"{COUNT01++},never", "true,first"});
  dir.WriteLines("d02.txt", {"{COUNT02++},never", "true,second"});
  dir.WriteLines("a1.txt", {".*,hello,a1"});
  dir.WriteLines("b1.txt", {"hello,b1"});
  WriteCharacter(
      "w.chr", "Walk",
      {{"data01", "d01.txt"}, {"data02", "d02.txt"}, {"dataa1", "a1.txt"}, {"datab1", "b1.txt"}});
  int32_t id = Load("w.chr");
  ASSERT_GT(id, 0);
  struct Step {
    const char* said;
    int32_t flags;
    const char* answer;
    const char* counts;  // COUNT01/COUNT02 afterwards
  };
  // In the first step A1 answers, and the next step still gets the once-only "b1", so B1 wasn't
  // touched. At "two", the single answer of 01 is used up, 01 is asked in vain and 02 takes over,
  // giving 2/1. "five" selects neither control set, and the counters stand still.
  const Step steps[] = {
      {"hello", KIV_DATAA1 | KIV_DATAB1, "a1", "0/0"},
      {"hello", KIV_DATAB1, "b1", "0/0"},
      {"hello", KIV_DATAB1, "", "0/0"},
      {"one", KIV_CONTROL_DATA, "first", "1/0"},
      {"two", KIV_CONTROL_DATA, "second", "2/1"},
      {"three", KIV_CONTROL_DATA, "second", "3/2"},
      {"four", KIV_DATA02, "second", "3/3"},
      {"five", KIV_DATAB1, "", "3/3"},
      {"six", KIV_DATA01, "", "4/3"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.said);
    ExpectText(Think(id, s.said, s.flags), s.answer);
    EXPECT_EQ(Expand(id, "{COUNT01}/{COUNT02}"), s.counts);
  }
}

// Each once-only set hands out every entry once, then answers nothing; its
// reusable twin never runs dry.
TEST_F(BlackBoxThink, OnceOnlySetsHandOutEachEntryOnce) {
  struct Case {
    const char* key;
    int32_t flags;
    Lines lines;
    bool once;
  };
  const Case cases[] = {
      {"data01", KIV_DATA01, {"true,x", "true,y", "true,z"}, true},
      {"data02", KIV_DATA02, {"true,x", "true,y", "true,z"}, false},
      {"dataa1", KIV_DATAA1, {".*,hello,x", ".*,hello,y", ".*,hello,z"}, true},
      {"dataa2", KIV_DATAA2, {".*,hello,x", ".*,hello,y", ".*,hello,z"}, false},
      {"datab1", KIV_DATAB1, {"hello,x", "hello,y", "hello,z"}, true},
      {"datab2", KIV_DATAB2, {"hello,x", "hello,y", "hello,z"}, false},
      {"datac1", KIV_DATAC1, {"x", "y", "z"}, true},
      {"datac2", KIV_DATAC2, {"x", "y", "z"}, false},
  };
  // The draw is random, so only membership and completeness can be checked, not the order.
  const std::set<std::string> all = {"x", "y", "z"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    dir.WriteLines("set.txt", c.lines);
    WriteCharacter("once.chr", "Once", {{c.key, "set.txt"}});
    int32_t id = Load("once.chr");
    ASSERT_GT(id, 0);
    std::vector<std::string> answers;
    // Twice as many calls as entries: the once-only set must fall silent after three, and the
    // reusable one must still answer.
    for (int i = 0; i < 6; ++i) answers.push_back(Answer(id, "hello", c.flags));
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      if (c.once && i >= 3) {
        EXPECT_EQ(answers[i], "");
      } else {
        EXPECT_TRUE(all.count(answers[i])) << answers[i];
      }
    }
    if (c.once) {
      // Three answers forming the full set means that none was repeated.
      EXPECT_EQ(std::set<std::string>(answers.begin(), answers.begin() + 3), all);
    }
    EXPECT_EQ(host.UnloadCharacter(id), 0);
  }
}

// The last answer: {PREVANSWER} shows the one before the latest, and data
// set A matches its first pattern on the latest, whatever sets were asked.
TEST_F(BlackBoxThink, TheLastAnswerIsRememberedWhateverTheSelection) {
  dir.WriteLines("a2.txt", {"やあABC,again,followup"});
  dir.WriteLines("b2.txt", {"hello,やあabc", "again,もう一度"});
  WriteCharacter("p.chr", "Pea", {{"dataa2", "a2.txt"}, {"datab2", "b2.txt"}});
  int32_t id = Load("p.chr");
  ASSERT_GT(id, 0);
  struct Step {
    const char* said;
    int32_t flags;
    const char* answer;
    const char* prevAnswer;  // {PREVANSWER} afterwards; empty: remnant
  };
  // The second step answers from A, because the last answer "やあabc" matches "やあABC" once
  // normalised. In the third the last answer is "followup", so A no longer fits and B answers. A
  // turn without an answer is remembered too: after "hello" with flags 0 the last answer is empty,
  // and {PREVANSWER} has nothing to show one turn later.
  const Step steps[] = {
      {"hello", 255, "やあabc", ""},
      {"again", 255, "followup", "やあABC"},
      {"again", 255, "もう一度", "FOLLOWUP"},
      {"hello", 0, "", "もう一度"},
      {"again", 255, "もう一度", ""},
      {"hello", KIV_DATAB2, "やあabc", "もう一度"},
      {"zzz", KIV_DATAB2, "", "やあABC"},
      {"again", KIV_DATAA2, "", ""},
      {"hello", KIV_DATAB2, "やあabc", ""},
      {"again", KIV_DATAA2, "followup", "やあABC"},
      {"hello", KIV_DATAB2, "やあabc", "FOLLOWUP"},
      {"x", 0, "", "やあABC"},
      {"again", KIV_DATAA2, "", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.said) + " / " + std::to_string(s.flags));
    ExpectText(Think(id, s.said, s.flags), Ansi(s.answer));
    // {PREVANSWER} gives the normalised form, in capitals, unlike the answer itself; when that is
    // empty the tag remains.
    std::string prev = *s.prevAnswer ? Ansi(s.prevAnswer) : "{PREVANSWER}";
    EXPECT_EQ(host.Expand(id, "{PREVANSWER}").Text, prev);
  }
}

// The random generator is seeded from the clock's milliseconds, so draws
// meant to differ are spaced a little apart.
void NextMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// With both C sets selected the draw weighs the entries each has left.
TEST_F(BlackBoxThink, TheCDrawWeighsTheEntriesLeft) {
  Lines c1, c2;
  for (int i = 0; i < 300; ++i) c1.push_back("c1-" + std::to_string(i));
  for (int i = 0; i < 100; ++i) c2.push_back("c2-" + std::to_string(i));
  dir.WriteLines("c1.txt", c1);
  dir.WriteLines("c2.txt", c2);
  WriteCharacter("draw.chr", "Draw", {{"datac1", "c1.txt"}, {"datac2", "c2.txt"}});
  int32_t id = Load("draw.chr");
  ASSERT_GT(id, 0);
  double expected = 0;
  std::set<std::string> fromC1;
  int fromC2 = 0;
  for (int i = 0; i < 160; ++i) {
    // The chance for C1 is its share of the entries still left, at first 300 of 400. Each C1
    // answer lowers it, so the expected number is summed up draw by draw from the actual state
    // instead of being computed beforehand.
    double left = 300.0 - fromC1.size();
    expected += left / (left + 100.0);
    std::string answer = Answer(id, "x", KIV_DATAC1 | KIV_DATAC2);
    if (answer.rfind("c1-", 0) == 0) {
      // insert reports whether the text was new, so the same line checks the once-only rule.
      EXPECT_TRUE(fromC1.insert(answer).second) << answer << " given twice";
    } else {
      EXPECT_EQ(answer.rfind("c2-", 0), 0u) << answer;
      ++fromC2;
    }
    NextMillisecond();
  }
  // With 160 draws the standard deviation is at most the square root of 160 × 0.25, about 6.3. A
  // margin of 30 is wide enough for chance, yet narrow enough to catch a fair coin toss between
  // the two sets, which would give about 80.
  EXPECT_NEAR(static_cast<double>(fromC1.size()), expected, 30.0);
  EXPECT_GT(fromC2, 0);
}

TEST_F(BlackBoxThink, AUsedUpC1LeavesTheTurnToC2) {
  dir.WriteLines("c1.txt", {"x", "y", "z"});
  dir.WriteLines("c2.txt", {"rest"});
  WriteCharacter("use.chr", "Use", {{"datac1", "c1.txt"}, {"datac2", "c2.txt"}});
  int32_t id = Load("use.chr");
  ASSERT_GT(id, 0);
  std::multiset<std::string> fromC1;
  int calls = 0;
  // The last C1 entry has an even chance against "rest", so 300 calls are ample; the limit only
  // keeps a set that never answers from looping for good.
  while (fromC1.size() < 3 && calls++ < 300) {
    std::string answer = Answer(id, "x", KIV_DATAC1 | KIV_DATAC2);
    if (answer != "rest") fromC1.insert(answer);
    NextMillisecond();
  }
  EXPECT_EQ(fromC1, (std::multiset<std::string>{"x", "y", "z"}));
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    // With nothing left in C1, the draw must not choose it any more: a single empty answer here
    // would mean that it still has weight.
    EXPECT_EQ(Answer(id, "x", KIV_DATAC1 | KIV_DATAC2), "rest");
    NextMillisecond();
  }
  // Asked alone, the used-up set answers nothing and C2 is not tried.
  ExpectText(Think(id, "x", KIV_DATAC1), "");
  // The reusable set wasn't affected by the call before.
  EXPECT_EQ(Answer(id, "x", KIV_DATAC2), "rest");
}

// Only the drawn C set is asked: when C2 is drawn and answers its empty
// remark, C1 does not step in.
TEST_F(BlackBoxThink, OnlyTheDrawnCSetIsAsked) {
  dir.WriteLines("c1.txt", {"c1"});
  dir.WriteLines("c2.txt", {""});
  WriteCharacter("only.chr", "Only", {{"datac1", "c1.txt"}, {"datac2", "c2.txt"}});
  int firstEmpty = 0, firstC1 = 0;
  for (int round = 0; round < 24; ++round) {
    // A new character every round, because C1 holds one entry and only the first draw is between
    // equal sets.
    int32_t id = Load("only.chr");
    ASSERT_GT(id, 0);
    std::string answer = Answer(id, "x", KIV_DATAC1 | KIV_DATAC2);
    if (answer.empty()) ++firstEmpty;
    if (answer == "c1") ++firstC1;
    EXPECT_EQ(host.UnloadCharacter(id), 0);
    NextMillisecond();
  }
  // Every answer must be one of the two. If C1 stepped in for the empty remark, firstEmpty would
  // stay 0.
  EXPECT_EQ(firstEmpty + firstC1, 24);
  // Both sets have one entry and so an even chance; that 24 independent draws all fall on one side
  // happens about once in eight million runs.
  EXPECT_GT(firstEmpty, 0);
  EXPECT_GT(firstC1, 0);
}

// ===========================================================================
// The variables file

class BlackBoxVariables : public BlackBox {
 protected:
  void SetUp() override {
    BlackBox::SetUp();
    dir.WriteLines("c.txt", {"c"});
  }
  // The file is always v.chr, so the variables always lie in v.tvs, and the name decides only the
  // key with which that file is written.
  int32_t LoadNamed(const std::string& name) {
    WriteCharacter("v.chr", name, {{"datac2", "c.txt"}});
    return Load("v.chr");
  }
  // 150 plain lines with the given lines (0-based) replaced.
  static Lines With(const std::map<int, std::string>& changes) {
    // Indexes are lines after the header: 0 is MEMO50, 50 is COUNT50, 100 is FLAG50.
    Lines lines = DefaultVariables();
    for (const auto& [index, text] : changes) lines[index] = text;
    return lines;
  }
};

TEST_F(BlackBoxVariables, AReleasedCharacterWritesItsDefaultsEnciphered) {
  // The names vary the key: double-byte, a single byte, and longer than the lines, so that only
  // its beginning is used. The bytes of "(<Pdx" are 40, 60, 80, 100 and 120, all multiples of 20,
  // so its shifts are 0 and the values look plain under an enciphered header.
  const char* names[] = {"Alice", "キャラ", "A", "(<Pdx",
                         "ThisNameIsLongerThanAnyOfTheLinesItKeys"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // A file left by the previous name would be loaded and not start from the defaults.
    fs::remove(dir.Path() / "v.tvs");
    int32_t id = LoadNamed(name);
    ASSERT_GT(id, 0);
    EXPECT_EQ(host.UnloadCharacter(id), 0);
    std::string bytes = dir.ReadBytes("v.tvs");
    // Byte for byte what the cipher's arithmetic gives.
    EXPECT_EQ(SplitLines(bytes), Encipher(DefaultVariables(), Ansi(name)));
    VariablesFile file = Decipher(bytes);
    EXPECT_TRUE(file.Enciphered);
    EXPECT_EQ(file.Key, Ansi(name));
    EXPECT_EQ(file.Plain, DefaultVariables());
  }
}

TEST_F(BlackBoxVariables, UpperSlotsSurviveAReloadAndLowerOnesDoNot) {
  int32_t id = LoadNamed("Alice");
  ASSERT_GT(id, 0);
  const std::string setting =
      "{MEMO50:こんにちは}{MEMO99:last one}"
      "{COUNT50:2.5}{COUNT51:-3}{COUNT52:1E20}{COUNT53:0.333333333333333333}"
      "{COUNT54:0.00001}{COUNT55:1E15}{COUNT56:1E14}{COUNT99:42}{FLAG50:TRUE}{FLAG99:TRUE}"
      // The largest doubles are written with 15 digits, which round beyond
      // them; they read back as the largest double of their sign.
      "{COUNT57:1.7976931348623157e308}{COUNT58:-1.7976931348623157e308}"
      "{MEMO00:low}{MEMO49:low}{COUNT00:5}{COUNT49:7}{FLAG00:TRUE}{FLAG49:TRUE}";
  // Lower and upper slots are set in one go; slots 00 to 49 must then be missing both from the
  // file and after the reload.
  Expand(id, setting);
  EXPECT_EQ(host.UnloadCharacter(id), 0);
  VariablesFile file = Decipher(dir.ReadBytes("v.tvs"));
  EXPECT_EQ(file.Key, "Alice");
  // Numbers are written with at most 15 significant digits. 1E14 is still written out, 1E15 is
  // not, and 0.00001 becomes 1E-5. Lines left out of this map must hold the defaults, so a stray
  // value from a lower slot would be seen.
  EXPECT_EQ(file.Plain, With({{0, Ansi("こんにちは")},
                              {49, "last one"},
                              {50, "2.5"},
                              {51, "-3"},
                              {52, "1E20"},
                              {53, "0.333333333333333"},
                              {54, "1E-5"},
                              {55, "1E15"},
                              {56, "100000000000000"},
                              {57, "1.79769313486232E308"},
                              {58, "-1.79769313486232E308"},
                              {99, "42"},
                              {100, "True"},
                              {149, "True"}}));
  id = Load("v.chr");
  ASSERT_GT(id, 0);
  struct Read {
    const char* tags;
    std::string value;
  };
  // Reads through tags after the reload. The lower slots are back at empty, 0 and False, as in a
  // new character.
  const Read reads[] = {
      {"{MEMO50}|{MEMO99}", Ansi("こんにちは|last one")},
      {"{COUNT50}|{COUNT51}|{COUNT52}|{COUNT53}|{COUNT54}|{COUNT99}",
       "2.5|-3|1E20|0.333333333333333|1E-5|42"},
      {"{COUNT57}|{COUNT58}", "1.79769313486232E308|-1.79769313486232E308"},
      {"{FLAG50}|{FLAG51}|{FLAG99}", "True|False|True"},
      {"{MEMO00}{MEMO49}", "{MEMO00}{MEMO49}"},
      {"{COUNT00}|{COUNT49}|{FLAG00}|{FLAG49}", "0|0|False|False"},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.tags);
    EXPECT_EQ(Expand(id, r.tags), r.value);
  }
}

// A text variable holding a line break must not push the later values out
// of their lines.
TEST_F(BlackBoxVariables, ALineBreakInATextKeepsEveryLineInPlace) {
  int32_t id = LoadNamed("Alice");
  ASSERT_GT(id, 0);
  Expand(id, "{MEMO50:a\r\nb}{MEMO51:c\nd}{MEMO52:x\ty}{COUNT50:7}{FLAG50:TRUE}{MEMO99:end}");
  EXPECT_EQ(host.UnloadCharacter(id), 0);
  VariablesFile file = Decipher(dir.ReadBytes("v.tvs"));
  // Written as it is, the CR LF in MEMO50 would make two lines out of one and move every count and
  // flag down. Exactly 150 lines, with the neighbours at their places, show that this doesn't
  // happen.
  ASSERT_EQ(file.Plain.size(), 150u);
  EXPECT_EQ(file.Plain[49], "end");
  EXPECT_EQ(file.Plain[50], "7");
  EXPECT_EQ(file.Plain[100], "True");
  id = Load("v.chr");
  ASSERT_GT(id, 0);
  EXPECT_EQ(Expand(id, "{COUNT50}|{FLAG50}|{MEMO99}"), "7|True|end");
  std::string memo = Expand(id, "{MEMO50}");
  // What stands in place of the break is left open; the text read back just must not contain one.
  EXPECT_EQ(memo.find_first_of("\r\n"), std::string::npos) << memo;
}

// Hand-written files: plain ones are read as they stand, enciphered ones
// with the key their header carries.
TEST_F(BlackBoxVariables, HandWrittenFilesAreRead) {
  // The indexes follow the file's layout: 51 is COUNT51 and 103 is FLAG53. Many values are odd on
  // purpose, to show which texts count as a number or as true and that the others become 0 or
  // False.
  const std::map<int, std::string> values = {
      {0, "手書き"}, {49, "最後"},   {50, "2.5"},   {51, " -7 "},      {52, "1e3"},   {53, "abc"},
      {54, ""},      {55, "1,5"},    {56, ".5"},    {57, "5."},        {58, "1.2.3"}, {59, "0x10"},
      {100, "1"},    {101, "true"},  {102, "TRUE"}, {103, "ｔｒｕｅ"}, {104, "-3"},   {105, "$10"},
      {106, "0"},    {107, "no"},    {108, ""},     {109, "yes"},      {110, "7 "},   {111, "１"},
      {112, " 7"},   {113, "False"}, {114, "0x0"},  {115, "True"},
  };
  Lines plain = With({});
  for (const auto& [index, text] : values) plain[index] = Ansi(text);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The same 150 values in seven wrappings. Line ends, a missing last break, lines after the
  // 150th, the key and the case of the header must make no difference to what is read.
  const Case cases[] = {
      {"plain", JoinCrLf(plain)},
      {"plain, LF only",
       [&] {
         std::string b;
         for (const std::string& l : plain) b += l + "\n";
         return b;
       }()},
      {"plain, no final break", JoinCrLf(plain).substr(0, JoinCrLf(plain).size() - 2)},
      {"plain, lines after the 150th", JoinCrLf(plain) + "junk\r\nmore\r\n"},
      {"enciphered with another key", JoinCrLf(Encipher(plain, "Zed"))},
      {"enciphered with a double-byte key", JoinCrLf(Encipher(plain, Ansi("鍵のテキスト")))},
      {"header in capitals",
       [&] {
         Lines lines = Encipher(plain, "Zed");
         lines[0].replace(0, 9, "ENCRYPTED");
         return JoinCrLf(lines);
       }()},
      {"bare header, plain lines", JoinCrLf(Encipher(plain, ""))},
  };
  struct Read {
    const char* tags;
    std::string value;
  };
  // Blanks around a number are accepted for counts, but a blank after it makes a flag False: "7 "
  // fails where " 7" is true. Any non-zero integer counts as true, "-3" and "$10" included. A
  // comma, a second point or a hexadecimal form give 0 as a count.
  const Read reads[] = {
      {"{MEMO50}|{MEMO99}", Ansi("手書き|最後")},
      {"{COUNT50}|{COUNT51}|{COUNT52}|{COUNT53}|{COUNT54}|{COUNT55}", "2.5|-7|1000|0|0|0"},
      {"{COUNT56}|{COUNT57}|{COUNT58}|{COUNT59}|{COUNT60}", "0.5|5|0|0|0"},
      {"{FLAG50}|{FLAG51}|{FLAG52}|{FLAG53}|{FLAG54}|{FLAG55}", "True|True|True|True|True|True"},
      {"{FLAG56}|{FLAG57}|{FLAG58}|{FLAG59}|{FLAG60}|{FLAG61}",
       "False|False|False|False|False|False"},
      {"{FLAG62}|{FLAG63}|{FLAG64}|{FLAG65}|{FLAG66}", "True|False|False|True|False"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.WriteBytes("v.tvs", c.bytes);
    int32_t id = LoadNamed("Alice");
    ASSERT_GT(id, 0);
    for (const Read& r : reads) {
      SCOPED_TRACE(r.tags);
      EXPECT_EQ(Expand(id, r.tags), r.value);
    }
    EXPECT_EQ(host.UnloadCharacter(id), 0);
    // Written back with the name, in the engine's own forms.
    VariablesFile file = Decipher(dir.ReadBytes("v.tvs"));
    EXPECT_EQ(file.Key, "Alice");
    ASSERT_EQ(file.Plain.size(), 150u);
    // The release writes the value as it was understood, not the text it came from: " -7 " becomes
    // "-7", "1e3" becomes "1000", and the full-width "true" becomes "True".
    EXPECT_EQ(file.Plain[51], "-7");
    EXPECT_EQ(file.Plain[52], "1000");
    EXPECT_EQ(file.Plain[103], "True");
    EXPECT_EQ(file.Plain[106], "False");
  }
}

// Fewer than 150 lines clear every slot; nothing else counts.
TEST_F(BlackBoxVariables, ShortFilesClearEverySlot) {
  Lines plain = With({{0, "text"}, {50, "5"}, {100, "True"}});
  // All values without the last one, so that the file is one line short.
  Lines short149(plain.begin(), plain.end() - 1);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The last row has 150 lines in all, but one of them is the header; counting before the header
  // is removed would wrongly accept it.
  const Case cases[] = {
      {"149 plain lines", JoinCrLf(short149)},
      {"149 enciphered lines", JoinCrLf(Encipher(short149, "Zed"))},
      {"header alone", JoinCrLf({HeaderLine("Zed")})},
      {"empty file", ""},
      {"150 lines once the header is gone", JoinCrLf(Lines{"encrypted"}) + JoinCrLf(short149)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.WriteBytes("v.tvs", c.bytes);
    int32_t id = LoadNamed("Alice");
    ASSERT_GT(id, 0);
    // Slots that do have a line in the file are cleared too: reading is all or nothing, because in
    // a short file no line can be trusted to be at its place.
    EXPECT_EQ(Expand(id, "{MEMO50}|{COUNT50}|{FLAG50}"), "{MEMO50}|0|False");
    EXPECT_EQ(host.UnloadCharacter(id), 0);
    EXPECT_EQ(Decipher(dir.ReadBytes("v.tvs")).Plain, DefaultVariables());
  }
}

// A variables file that cannot be created makes the load fail, and the
// registry carries on as before.
TEST_F(BlackBoxVariables, AVariablesFileThatCannotBeWrittenFailsTheLoad) {
  int32_t before = LoadNamed("Alice");
  ASSERT_GT(before, 0);
  WriteCharacter("blocked.chr", "Blocked", {{"datac2", "c.txt"}});
  // A folder with the name of the variables file makes creating the file impossible, whatever
  // rights the user has.
  fs::create_directory(dir.Path() / "blocked.tvs");
  EXPECT_EQ(Load("blocked.chr"), 0);
  // The next number follows directly, so the failed load took none, and the first character wasn't
  // disturbed.
  EXPECT_EQ(Load("v.chr"), before + 1);
}

// Two characters of one file share its variables file: the one released
// last wins.
TEST_F(BlackBoxVariables, TheLastReleaseWins) {
  // The second value is the COUNT50 expected in the file: 2 if the first character goes first, 1
  // in the opposite order.
  const std::pair<bool, std::string> orders[] = {{true, "2"}, {false, "1"}};
  for (const auto& [firstGoesFirst, survivor] : orders) {
    SCOPED_TRACE(survivor);
    int32_t one = LoadNamed("Alice");
    int32_t two = Load("v.chr");
    ASSERT_GT(one, 0);
    ASSERT_GT(two, 0);
    Expand(one, "{COUNT50:1}");
    Expand(two, "{COUNT50:2}");
    // Both characters hold their own count in memory, and every release writes the whole file, so
    // the earlier one is overwritten and not merged.
    EXPECT_EQ(host.UnloadCharacter(firstGoesFirst ? one : two), 0);
    EXPECT_EQ(host.UnloadCharacter(firstGoesFirst ? two : one), 0);
    VariablesFile file = Decipher(dir.ReadBytes("v.tvs"));
    ASSERT_EQ(file.Plain.size(), 150u);
    EXPECT_EQ(file.Plain[50], survivor);
  }
}

// A character file or a data file named like the variables file is read as
// what it is and never overwritten: such a character keeps no variables.
TEST_F(BlackBoxVariables, TheCharacterFileAndDataFilesAreNeverTakenForVariables) {
  struct Case {
    const char* name;
    const char* characterFile;
    Pairs pairs;
    const char* guarded;  // the file that would have been overwritten
  };
  // In the first row, the character file itself is called w.tvs, exactly the name its variables
  // file would get. In the others the name belongs to a data file, once inside the data folder.
  const Case cases[] = {
      {"character file", "w.tvs", {{"datac2", "c.txt"}}, "w.tvs"},
      {"data file", "d.chr", {{"datac2", "d.tvs"}}, "d.tvs"},
      {"data file in a folder", "e.chr", {{"folder", "sub"}, {"datac2", "e.tvs"}}, "sub/e.tvs"},
  };
  dir.WriteLines("d.tvs", {"ふうん"});
  dir.WriteLines("sub/e.tvs", {"ふうん"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteCharacter(c.characterFile, "Keeper", c.pairs);
    const std::string before = dir.ReadBytes(c.guarded);
    // The second round would show a value saved by the first: COUNT50 must read 0 again and the
    // guarded file must be unchanged.
    for (int round = 0; round < 2; ++round) {
      int32_t id = Load(c.characterFile);
      ASSERT_GT(id, 0);
      // The variables work as usual while the character is loaded; they just aren't kept.
      EXPECT_EQ(Expand(id, "{COUNT50}{MEMO50:x}{COUNT50:5}"), "0{MEMO50:x}{COUNT50:5}");
      EXPECT_NE(Answer(id, "hi"), "<nil>");
      EXPECT_EQ(host.UnloadCharacter(id), 0);
      EXPECT_EQ(dir.ReadBytes(c.guarded), before);
    }
  }
}

// A variables file kept elsewhere behind a link is written through the link;
// one its user made read-only is left as it is.
TEST_F(BlackBoxVariables, LinkedAndReadOnlyVariablesFiles) {
  // Loading and releasing once creates the variables file that is then moved.
  EXPECT_EQ(host.UnloadCharacter(LoadNamed("Alice")), 0);
  fs::create_directory(dir.Path() / "store");
  fs::rename(dir.Path() / "v.tvs", dir.Path() / "store/v.tvs");
  fs::create_symlink("store/v.tvs", dir.Path() / "v.tvs");
  int32_t id = Load("v.chr");
  ASSERT_GT(id, 0);
  Expand(id, "{COUNT50:7}");
  EXPECT_EQ(host.UnloadCharacter(id), 0);
  // Replacing the file by a new one under the same name would turn the link into an ordinary file
  // and leave the moved one out of date.
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "v.tvs"));
  EXPECT_EQ(Decipher(dir.ReadBytes("store/v.tvs")).Plain.at(50), "7");

  // Takes the right to write from the file behind the link, as its user might.
  fs::permissions(dir.Path() / "store/v.tvs", fs::perms::owner_read | fs::perms::group_read);
  const std::string kept = dir.ReadBytes("v.tvs");
  id = Load("v.chr");
  ASSERT_GT(id, 0);
  // The old value is still read, and the new one holds in memory.
  EXPECT_EQ(Expand(id, "{COUNT50}{COUNT50:8}"), "7{COUNT50:8}");
  EXPECT_EQ(host.UnloadCharacter(id), 0);
  EXPECT_EQ(dir.ReadBytes("v.tvs"), kept);
  // The rights must not have been changed to get the value written.
  EXPECT_EQ(fs::status(dir.Path() / "store/v.tvs").permissions(),
            fs::perms::owner_read | fs::perms::group_read);
}

// A data folder prepared by an installer: no new file may be made in it, but
// the variables file in it may be written. The variables are written in
// place.
TEST_F(BlackBoxVariables, AFolderThatRefusesNewFilesStillKeepsTheVariables) {
  EXPECT_EQ(host.UnloadCharacter(LoadNamed("Alice")), 0);
  // Everybody may write the file, while the folder below loses the right to create or rename
  // anything in it. Writing a new file and moving it into place is therefore impossible.
  fs::permissions(dir.Path() / "v.tvs", fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::group_write |
                                            fs::perms::others_read | fs::perms::others_write);
  fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const std::string path = PathOf("v.chr");
  // A process running as root passes permission checks regardless of the rights set above, so the
  // work is done without them and reports back with a single true or false.
  EXPECT_TRUE(kiv::test::RunWithoutPrivileges([&] {
    int32_t id = host.Load(path);
    if (id <= 0) return false;
    host.Expand(id, "{COUNT50:7}{MEMO50:shared}");
    return host.UnloadCharacter(id) == 0;
  }));
  // Gives the owner the right to write again; without it the files in the folder couldn't be
  // removed at the end of the test.
  fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);
  VariablesFile file = Decipher(dir.ReadBytes("v.tvs"));
  ASSERT_EQ(file.Plain.size(), 150u);
  EXPECT_EQ(file.Plain[0], "shared");
  EXPECT_EQ(file.Plain[50], "7");
}

}  // namespace
