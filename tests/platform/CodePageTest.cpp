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

TEST(CodePage, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(AnsiToUnicode("a\x82"), u"a\u30FB");    // lone lead byte at the end
  EXPECT_EQ(AnsiToUnicode("\x82 b"), u"\u30FB b");  // lead byte before a non-trail byte
  EXPECT_EQ(AnsiToUnicode(std::string("\x00", 1)), std::u16string(1, u'\0'));
}

TEST(CodePage, UnmappableUnitsBecomeQuestionMarks) {
  EXPECT_EQ(UnicodeToAnsi(u"a\u00E9b"), "a?b");                 // é has no 932 code
  EXPECT_EQ(UnicodeToAnsi(u"\U0001F600"), "?");                 // a pair is one character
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
