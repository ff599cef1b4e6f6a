#include "CharacterManager.h"

#include <limits>
#include <stdexcept>

#include "platform/FloatingPoint.h"

namespace kiv {

// Constant-initialised, so it exists before any code of the library runs.
KIV_REGISTRY_CONSTINIT TCharacterManager CharacterManager;

namespace {

// Destroys the remaining characters when the library is unloaded or the
// process ends. It is created the first time a character is registered, so
// it is destroyed before every static object that building that character
// brought to life (the code page tables, the cipher's header key, ...), which
// the characters still use to write their variables files. It runs on the
// host's thread, under the host's floating-point control word, so it sets the
// engine's own while the numbers are written (platform/FloatingPoint.h).
struct TFinalRelease {
  ~TFinalRelease() {
    const platform::TFloatingPointScope floatingPoint;
    CharacterManager.Clear();
  }
};

}  // namespace

TCharacterManager::~TCharacterManager() { Clear(); }

int32_t TCharacterManager::AddCharacter(std::unique_ptr<TCharacter> Character) {
  static TFinalRelease finalRelease;
  if (FLastId == std::numeric_limits<int32_t>::max()) {
    throw std::overflow_error("no character id left");
  }
  FCharacters.emplace_back(std::to_string(FLastId + 1), std::move(Character));
  return ++FLastId;
}

std::size_t TCharacterManager::IndexOf(int32_t Id) const {
  const std::string key = std::to_string(Id);
  for (std::size_t i = 0; i < FCharacters.size(); ++i) {
    if (FCharacters[i].first == key) return i;
  }
  return FCharacters.size();
}

TCharacter* TCharacterManager::FindCharacter(int32_t Id) const {
  std::size_t i = IndexOf(Id);
  return i < FCharacters.size() ? FCharacters[i].second.get() : nullptr;
}

void TCharacterManager::RemoveCharacter(int32_t Id) {
  std::size_t i = IndexOf(Id);
  if (i == FCharacters.size()) return;
  // The entry goes first, so the registry is consistent while the character
  // writes its variables file.
  std::unique_ptr<TCharacter> character = std::move(FCharacters[i].second);
  FCharacters.erase(FCharacters.begin() + static_cast<std::ptrdiff_t>(i));
  character.reset();
}

void TCharacterManager::Clear() {
  while (!FCharacters.empty()) {
    std::unique_ptr<TCharacter> character = std::move(FCharacters.front().second);
    FCharacters.erase(FCharacters.begin());
    character.reset();
  }
}

}  // namespace kiv
