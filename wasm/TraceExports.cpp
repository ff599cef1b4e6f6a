// The trace of a turn for the wrapper: the wrapper asks to observe a
// character before its Think, and afterwards for the lines that explain
// the turn ("kiv chat --trace"): the entry that answered and the variables
// that Think and the expansions since then changed.
#include <map>
#include <memory>
#include <optional>

#include "CharacterManager.h"
#include "Session.h"
#include "Units.h"
#include "platform/CodePage.h"

using namespace kiv;

namespace {

struct TObserver : TTraceSink {
  void OnThink(const TThinkTrace& Trace) override { Last = Trace; }
  std::optional<TThinkTrace> Last;
  analysis::TVariables Before;
};

// By character id; an observer goes with its character (kiv_wasm_forget).
std::map<int32_t, std::unique_ptr<TObserver>> gObservers;

}  // namespace

extern "C" {

// Starts a turn of character Id: its variables as they are now, and the
// next Think traced. False for an unknown id.
int32_t kiv_wasm_observe(int32_t Id) {
  TCharacter* character = CharacterManager.FindCharacter(Id);
  if (character == nullptr) return 0;
  auto& observer = gObservers[Id];
  if (!observer) observer = std::make_unique<TObserver>();
  observer->Last.reset();
  observer->Before = analysis::ReadVariables(*character);
  character->SetTraceSink(observer.get());
  return 1;
}

// The lines of the turn begun by kiv_wasm_observe, joined by line feeds:
// Said as the user typed it, Raw as Think answered it, Failed when Think
// gave nil. Nil for a character that is not observed.
char16_t* kiv_wasm_explain(int32_t Id, int32_t Flags, const char16_t* Said, int32_t SaidLength,
                           const char16_t* Raw, int32_t RawLength, int32_t Failed,
                           int32_t* Length) {
  TCharacter* character = CharacterManager.FindCharacter(Id);
  const auto found = gObservers.find(Id);
  if (character == nullptr || found == gObservers.end()) return nullptr;
  analysis::TTurnResult turn;
  turn.Said = platform::AnsiToUnicode(platform::UnicodeToAnsi(wasm::TakeUnits(Said, SaidLength)));
  turn.Flags = Flags & 0xFF;
  turn.Failed = Failed != 0;
  turn.Raw = wasm::TakeUnits(Raw, RawLength);
  turn.Trace = found->second->Last;
  turn.Changes =
      analysis::ChangesBetween(found->second->Before, analysis::ReadVariables(*character));
  std::u16string text;
  for (const std::u16string& line : analysis::ExplainTurn(*character, Flags & 0xFF, turn)) {
    text += line + u'\n';
  }
  return wasm::GiveUnits(text, Length);
}

// Drops the observer of a character that was released (or never observed).
void kiv_wasm_forget(int32_t Id) { gObservers.erase(Id); }

}  // extern "C"
