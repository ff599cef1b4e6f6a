#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/CodePage.h"
#include "support/TestSupport.h"

namespace kiv::platform {
namespace {

using test::U;

TEST(CodePage, RoundTripsJapaneseText) {
  const std::u16string text = U("こんにちは、ＡＢＣ abc ｱｲｳ 漢字 ～ ￥ ＼");
  EXPECT_EQ(AnsiToUnicode(UnicodeToAnsi(text)), text);
}

TEST(CodePage, KnownCodes) {
  EXPECT_EQ(UnicodeToAnsi(U("あ")), "\x82\xA0");
  EXPECT_EQ(UnicodeToAnsi(U("ソ")), "\x83\x5C");
  EXPECT_EQ(AnsiToUnicode("\x83\x7C"), U("ポ"));
  EXPECT_EQ(AnsiToUnicode("\\~"), u"\\~");
  EXPECT_EQ(AnsiToUnicode("\xB1"), U("ｱ"));
}

// A lead byte takes the next byte whatever it is (but NUL), as Windows does.
TEST(CodePage, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(AnsiToUnicode("a\x82"), u"a\u30FB");    // lone lead byte at the end
  EXPECT_EQ(AnsiToUnicode("\x82 b"), u"\u30FBb");   // the blank is taken as its second byte
  EXPECT_EQ(AnsiToUnicode("\x85\x40"), u"\u30FB");  // an unassigned pair
  EXPECT_EQ(AnsiToUnicode(std::string("\x82\x00x", 3)), std::u16string(u"\u30FB\0x", 3));
  EXPECT_EQ(AnsiToUnicode(std::string("\x00", 1)), std::u16string(1, u'\0'));
}

// Every single byte that is not a lead byte is a character of its own, and
// every two-byte character comes back as the same two bytes.
TEST(CodePage, SingleBytesRoundTrip) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"\x80", u"\u0080"},     {"\xA0", u"\uF8F0"},     {"\xFD", u"\uF8F1"},
      {"\xFE", u"\uF8F2"},     {"\xFF", u"\uF8F3"},     {"\xB1", u"\uFF71"},
      {"\xF0\x40", u"\uE000"}, {"\xF9\xFC", u"\uE757"},  // the user-defined area
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(AnsiToUnicode(bytes), text);
    EXPECT_EQ(UnicodeToAnsi(text), bytes);
  }
  for (int b = 0; b < 256; ++b) {
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) continue;
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(UnicodeToAnsi(AnsiToUnicode(byte)), byte) << "byte " << b;
  }
}

// Characters with several codes get the one Windows gives them: the JIS code,
// then NEC row 13, then the IBM extension (never the NEC-selected copy).
TEST(CodePage, DuplicatesEncodeAsWindowsDoes) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x87\x90", "\x81\xE0"},  // ≒ from NEC row 13
      {"\xFA\x54", "\x81\xCA"},  // ￢ from the IBM extension
      {"\xEE\xEF", "\xFA\x40"},  // ⅰ from the NEC-selected IBM extension
      {"\xFA\x4A", "\x87\x54"},  // Ⅰ from the IBM extension
      {"\xED\x40", "\xFA\x5C"},  // 纊
  };
  for (const auto& [from, to] : cases) {
    EXPECT_EQ(UnicodeToAnsi(AnsiToUnicode(from)), to);
    EXPECT_EQ(AnsiToUnicode(from), AnsiToUnicode(to));
  }
}

// Units without a code take Windows' best fit, else "?", one per unit.
TEST(CodePage, UnmappableUnitsBecomeBestFitsOrQuestionMarks) {
  EXPECT_EQ(UnicodeToAnsi(u"a\u00E9b"), "aeb");                 // é fits as e
  EXPECT_EQ(UnicodeToAnsi(u"\u00A5"), "\\");                    // ¥ fits as the yen byte
  EXPECT_EQ(UnicodeToAnsi(u"\u4E02"), "?");                     // no code, no fit
  EXPECT_EQ(UnicodeToAnsi(u"\U0001F600"), "??");                // each unit of a pair
  EXPECT_EQ(UnicodeToAnsi(std::u16string(1, u'\xD800')), "?");  // lone surrogate
}

// A static object made before the tables are first used is destroyed after
// them; its destructor (a character writing its variables file at exit, say)
// must still be able to convert text. Checked in a child process, where the
// tables are first used after that object was made.
TEST(CodePage, UsableWhileTheProcessExits) {
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    struct TConvertsAtExit {
      ~TConvertsAtExit() {
        if (UnicodeToAnsi(u"\u3042") != "\x82\xA0") _exit(3);
      }
    };
    static TConvertsAtExit converter;
    if (AnsiToUnicode("\x82\xA0") != u"\u3042") _exit(4);
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kiv::platform
