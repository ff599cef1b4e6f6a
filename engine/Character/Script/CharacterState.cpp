#include "Character/Script/CharacterState.h"

#include <utility>

#include "Character/Script/Entrust.h"
#include "platform/Process.h"

namespace kiv {

TCharacterState::TCharacterState() = default;

// The watcher reports into FEntrustDone, so it goes before the fields do.
TCharacterState::~TCharacterState() { DisposeEntrust(); }

void TCharacterState::NotifyEntrustDone() { FEntrustDone = true; }

void TCharacterState::DisposeEntrust() { FEntrust.reset(); }

bool TCharacterState::EntrustedProgramRunning() const {
  return FEntrust != nullptr && !FEntrust->ProgramEnded();
}

bool TCharacterState::StartEntrust(const std::u16string& Program, const std::u16string& Arguments) {
  platform::TProcess process = platform::StartProgram(Program, Arguments);
  if (!process.Valid()) return false;
  // A watcher still here (a caller other than ENTRUST) would report the old
  // program after the flag is cleared below, so it goes first.
  DisposeEntrust();
  FEntrustDone = false;
  FEntrust = std::make_unique<TEntrust>(
      true, [this] { NotifyEntrustDone(); }, std::move(process));
  FEntrust->Start();
  return true;
}

}  // namespace kiv
