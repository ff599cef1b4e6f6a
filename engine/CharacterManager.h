// The registry of loaded characters: the only place where the engine keeps
// them. It maps character ids to characters and owns every character in it.
//
// Ids grow by one per registered character, starting at 1, and are never
// reused while the library stays loaded. Destroying the registry destroys the
// remaining characters in the order they were registered, each writing its
// variables file. The registry never throws on lookup or removal; it takes
// no locks (the engine is called from one thread at a time).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <version>

#include "Character/Character.h"

// The registry is constant-initialised where the C++ library can build a
// std::vector at compile time; elsewhere (the WebAssembly build's library)
// it is built before any of the module's code is called all the same.
#if defined(__cpp_lib_constexpr_vector)
#define KIV_REGISTRY_CONSTEXPR constexpr
#define KIV_REGISTRY_CONSTINIT constinit
#else
#define KIV_REGISTRY_CONSTEXPR
#define KIV_REGISTRY_CONSTINIT
#endif

namespace kiv {

class TCharacterManager {
 public:
  KIV_REGISTRY_CONSTEXPR TCharacterManager() = default;
  ~TCharacterManager();
  TCharacterManager(const TCharacterManager&) = delete;
  TCharacterManager& operator=(const TCharacterManager&) = delete;

  // Takes ownership of a fully built character and returns its new id.
  // Throws std::overflow_error, destroying the character, when the last id
  // has reached the largest 32-bit value; the registry is then unchanged.
  int32_t AddCharacter(std::unique_ptr<TCharacter> Character);
  // The character registered under Id, or nil.
  TCharacter* FindCharacter(int32_t Id) const;
  // Destroys the character registered under Id and drops its entry; nothing
  // for an unregistered id.
  void RemoveCharacter(int32_t Id);
  // Destroys every character, first registered first.
  void Clear();

  // The id of the latest registration; 0 before the first.
  int32_t LastId() const { return FLastId; }
  // The number of characters registered now.
  std::size_t Count() const { return FCharacters.size(); }

  // Test hook: moves the last id forward to Id, as if the ids between had
  // been handed out and their characters removed. Never moves it back, so
  // ids stay unique.
  void TEST_SetLastId(int32_t Id) {
    if (Id > FLastId) FLastId = Id;
  }

 private:
  std::size_t IndexOf(int32_t Id) const;

  int32_t FLastId = 0;
  // (decimal id, character), in registration order.
  std::vector<std::pair<std::string, std::unique_ptr<TCharacter>>> FCharacters;
};

// The one registry of the library.
extern TCharacterManager CharacterManager;

}  // namespace kiv
