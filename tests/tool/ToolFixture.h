// A small character for the tests of the kiv command: one reusable set B
// whose two priority groups compete for "ねこ", an entry that only sets a
// variable (its answer expands to nothing), one that shows the nickname,
// and one that answers only to exactly "あう".
#pragma once

#include <string>

#include "RunTool.h"
#include "character/CharacterFolder.h"

namespace kiv::test {

class ToolCharacter {
 public:
  ToolCharacter() {
    WriteCharacter(
        FDir, "c.chr",
        {{"version", "210"}, {"name", "テスト"}, {"folder", "data"}, {"datab2", "b.txt"}});
    FDir.WriteLines("data/b.txt",
                    {"ねこ,にゃー", "{PRIOR},-", "ね,ね？", "から,{MEMO50:覚えた}", "^あう$,ok",
                     "なまえ,{NICKNAME}さん", "きおく,{MEMO50}", "^yx$,arrows"});
  }
  std::string File() const { return (FDir.Path() / "c.chr").string(); }
  std::string Folder() const { return FDir.Path().string(); }
  const TempDir& Dir() const { return FDir; }
  // What the character remembers in text variable 50, through kiv expand.
  std::string Memo50() const { return RunKiv({"expand", File(), "{MEMO50}"}).Out; }

 private:
  TempDir FDir;
};

}  // namespace kiv::test
