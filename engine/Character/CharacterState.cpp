#include "Character/CharacterState.h"

#include "Entrust.h"

namespace kiv {

TCharacterState::TCharacterState() = default;

TCharacterState::~TCharacterState() { DisposeEntrust(); }

void TCharacterState::NotifyEntrustDone() { FEntrustDone = true; }

void TCharacterState::DisposeEntrust() { FEntrust.reset(); }

// Starting programs arrives with the watcher; until then nothing starts.
bool TCharacterState::StartEntrust(const std::u16string&) { return false; }

}  // namespace kiv
