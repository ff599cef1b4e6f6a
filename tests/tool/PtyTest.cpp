// kiv chat at a terminal: line editing per character (backspace over a
// full-width character, arrow keys as editing keys, the line on the screen
// as it is edited) and Ctrl-C, which must release the character so that its
// variables file is written.
#include <gtest/gtest.h>

#include "RunTool.h"
#include "TerminalScreen.h"
#include "ToolFixture.h"

namespace kiv::test {
namespace {

TEST(ChatAtTerminal, BackspaceErasesOneFullWidthCharacter) {
  ToolCharacter c;
  PtySession chat({"chat", c.File()});
  ASSERT_TRUE(chat.WaitForPrompt()) << chat.Screen();
  // "あい", one backspace, "う": the character hears "あう" (three UTF-8
  // bytes erased at once, not one).
  chat.Type("あい\x7fう\r");
  EXPECT_TRUE(chat.WaitFor("テスト: ok")) << chat.Screen();
  ASSERT_TRUE(chat.WaitForPrompt()) << chat.Screen();
  chat.Type("\x04");  // Ctrl-D
  EXPECT_EQ(chat.Wait(), 0) << chat.Screen();
}

TEST(ChatAtTerminal, ArrowKeysEditTheLineAndAreNeverSent) {
  ToolCharacter c;
  PtySession chat({"chat", c.File()});
  ASSERT_TRUE(chat.WaitForPrompt());
  chat.Type("x\x1b[Dy\r");  // x, left arrow, y: the line reads "yx"
  EXPECT_TRUE(chat.WaitFor("テスト: arrows")) << chat.Screen();
  ASSERT_TRUE(chat.WaitForPrompt()) << chat.Screen();
  chat.Type("\x04");
  EXPECT_EQ(chat.Wait(), 0) << chat.Screen();
}

// Editing among full-width characters (two cells each): after every key the
// line on the screen is the line being edited, with the cursor where the
// next key goes; not only the line submitted.
TEST(ChatAtTerminal, TheLineShownFollowsEditsAmongFullWidthCharacters) {
  ToolCharacter c;
  PtySession chat({"chat", c.File()});
  ASSERT_TRUE(chat.WaitForPrompt()) << chat.Screen();
  struct Step {
    const char* keys;
    const char* shown;
    int column;
  };
  const Step steps[] = {
      {"あいうえお", "> あいうえお", 12},
      {"\x1b[D\x1b[D\x1b[D", "> あいうえお", 6},  // three times left
      {"X", "> あいXうえお", 7},
      {"\x1b[C", "> あいXうえお", 9},  // right
      {"Y", "> あいXうYえお", 10},
      {"\x7f", "> あいXうえお", 9},  // backspace
      {"\x1b[D\x1b[D\x7f", "> あXうえお", 4},
      {"\x1b[Cか", "> あXかうえお", 7},
  };
  for (const Step& step : steps) {
    chat.Type(step.keys);
    chat.Settle();
    TerminalScreen screen;
    screen.Feed(chat.Screen());
    EXPECT_EQ(screen.CursorRow(), step.shown)
        << "after the keys " << testing::PrintToString(step.keys);
    EXPECT_EQ(screen.Column(), step.column)
        << "after the keys " << testing::PrintToString(step.keys);
  }
  chat.Type("\r");
  EXPECT_TRUE(chat.WaitFor("(no answer)")) << chat.Screen();
  ASSERT_TRUE(chat.WaitForPrompt()) << chat.Screen();
  chat.Type("\x04");
  EXPECT_EQ(chat.Wait(), 0) << chat.Screen();
}

TEST(ChatAtTerminal, CtrlCReleasesTheCharacterAndSavesItsVariables) {
  ToolCharacter c;
  PtySession chat({"chat", c.File()});
  ASSERT_TRUE(chat.WaitForPrompt());
  chat.Type("から\r");
  ASSERT_TRUE(chat.WaitFor("(empty answer)")) << chat.Screen();
  ASSERT_TRUE(chat.WaitForPrompt()) << chat.Screen();
  chat.Type("\x03");  // Ctrl-C
  EXPECT_EQ(chat.Wait(), 128 + SIGINT) << chat.Screen();
  EXPECT_EQ(c.Memo50(), "覚えた\n");
}

}  // namespace
}  // namespace kiv::test
