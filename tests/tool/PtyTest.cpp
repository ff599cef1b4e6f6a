// kiv chat at a terminal: line editing per character (backspace over a
// full-width character, arrow keys as editing keys) and Ctrl-C, which must
// release the character so that its variables file is written.
#include <gtest/gtest.h>

#include "RunTool.h"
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
