// ExpandTags on a loaded character with all eight data sets and a user
// profile, the script given as raw code page 932 bytes.
//
// Input: a mode byte (bit 0: Think on the text first and expand its answer
// too), then the script. Every input starts from the same character: the
// variables, the conversation and the used entries are put back as they were
// after loading, and the clock is fixed, so an input replays alone.
// Checked on every input: no exception leaves the expansion, and the result
// stays within the expansion's bound on inserted text.
#include <cstdint>
#include <memory>
#include <string>

#include "Character/Character.h"
#include "Character/Script/ExpandScript.h"
#include "FuzzSupport.h"
#include "character/CharacterFolder.h"
#include "platform/Environment.h"

namespace {

using namespace kiv;

class TFixture {
 public:
  TFixture() {
    test::WriteFullCharacter(FDir);
    platform::ReplaceEnvironment({.LocalNow = 45'000.5, .RandomSeed = 12'345'678});
    FCharacter = std::make_unique<TCharacter>(FDir.File("tess.chr"));
    TCharacter& c = *FCharacter;
    c.FUser = {u"山田", u"花子", u"はな", u"ハナちゃん", false, 36'526};
    c.FAllowExecute = false;
    for (int i = 0; i < TCharacterState::kVariableCount; ++i) {
      c.TextVar[i] = i % 7 == 0 ? u"{MEMO07}" : u"テキスト";  // slot 7 reproduces itself
      c.NumVar[i] = i * 1.5;
      c.FlagVar[i] = i % 3 == 0;
    }
    FText = c.TextVar;
    FNum = c.NumVar;
    FFlag = c.FlagVar;
  }

  // The character as it was after loading.
  TCharacter& Fresh() {
    TCharacter& c = *FCharacter;
    c.TextVar = FText;
    c.NumVar = FNum;
    c.FlagVar = FFlag;
    c.FOperateMessage.clear();
    c.FPrevAnswer.clear();
    c.FLastInput.clear();
    c.FPrevInput.clear();
    c.FTurn = 0;
    c.TEST_PutBackDataSets();
    return c;
  }

 private:
  test::TempDir FDir;
  std::unique_ptr<TCharacter> FCharacter;
  decltype(TCharacter::TextVar) FText;
  decltype(TCharacter::NumVar) FNum;
  decltype(TCharacter::FlagVar) FFlag;
};

void Expand(TCharacter& character, const std::u16string& script) {
  std::u16string result;
  try {
    result = character.ExpandScript(script);
  } catch (...) {
    KIV_FUZZ_CHECK(false, "an exception left the expansion");
  }
  KIV_FUZZ_CHECK(result.size() <= script.size() + kMaxInsertedUnits, "result of %zu units",
                 result.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFixture* fixture = new TFixture;  // lives for the whole run
  if (size < 1) return 0;
  TCharacter& character = fixture->Fresh();
  const std::u16string script =
      fuzz::Text(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (data[0] & 1) {
    std::u16string answer;
    try {
      answer = character.ThinkCore(script, DataSetSelection().set());
    } catch (...) {
      KIV_FUZZ_CHECK(false, "an exception left Think");
    }
    Expand(character, answer);
  }
  Expand(character, script);
  return 0;
}
