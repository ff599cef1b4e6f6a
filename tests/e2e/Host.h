// The built library as a host program sees it: opened with dlopen from
// KIV_LIBRARY_PATH, its six exports bound by name, and the malloc'ed text
// blocks that cross the C boundary. Every end-to-end suite drives the exports
// through this one binding.
//
// A Library owns one dlopen handle and dlcloses it in its destructor. When it
// holds the last reference the library leaves memory, releasing the characters
// still loaded; a suite chooses how long the library lives by how long it
// keeps its Library (per test, per suite, or per block in the lifetime tests).
//
// Blocks: one made by Block belongs to the engine the moment it is handed to
// an export, which frees it; never free or reuse it here. A block an export
// hands back belongs to the host and is freed by Take. All texts are code page
// 932 bytes; nothing here converts.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "kiv.h"

namespace kiv::test {

// An inbound block holding exactly the bytes and a NUL.
inline void* Block(const std::string& bytes) {
  void* block = std::malloc(bytes.size() + 1);
  std::memcpy(block, bytes.c_str(), bytes.size() + 1);
  return block;
}

// What an export handed back: the text of its block and the size variable
// after the call; no text for nil.
struct Reply {
  std::optional<std::string> Text;
  int32_t Size;
};

// Takes an outbound block back as text and frees it. Pass the size variable
// as it stands after the call: the export may have written it.
inline Reply Take(void* block, int32_t size) {
  if (block == nullptr) return {std::nullopt, size};
  std::string text(static_cast<const char*>(block));
  std::free(block);
  return {text, size};
}

class Library {
 public:
  Library() : FHandle(dlopen(KIV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (FHandle == nullptr) return;
    Bind(LoadCharacter, "LoadCharacter");
    Bind(UnloadCharacter, "UnloadCharacter");
    Bind(Think, "Think");
    Bind(ExpandTags, "ExpandTags");
    Bind(GetProperty, "GetProperty");
    Bind(SetProperty, "SetProperty");
  }
  ~Library() {
    if (FHandle != nullptr) dlclose(FHandle);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Whether the library opened and all six exports were found.
  bool Valid() const {
    return LoadCharacter && UnloadCharacter && Think && ExpandTags && GetProperty && SetProperty;
  }

  // One call each with a fresh block of the text and its size counting the
  // NUL, as a well-behaved host makes it.
  int32_t Load(const std::string& path) {
    int32_t size = static_cast<int32_t>(path.size() + 1);
    return LoadCharacter(Block(path), &size);
  }
  Reply AskThink(int32_t id, const std::string& text, int32_t flags) {
    int32_t size = static_cast<int32_t>(text.size() + 1);
    void* answer = Think(id, Block(text), &size, flags);
    return Take(answer, size);
  }
  Reply Expand(int32_t id, const std::string& text) {
    int32_t size = static_cast<int32_t>(text.size() + 1);
    void* result = ExpandTags(id, Block(text), &size);
    return Take(result, size);
  }
  Reply Get(int32_t id, const std::string& key) {
    int32_t size = static_cast<int32_t>(key.size() + 1);
    void* value = GetProperty(id, Block(key), &size);
    return Take(value, size);
  }
  Reply Set(int32_t id, const std::string& text) {
    int32_t size = static_cast<int32_t>(text.size() + 1);
    void* echo = SetProperty(id, Block(text), &size);
    return Take(echo, size);
  }

  // The exports themselves, for calls with odd blocks and sizes.
  decltype(&::LoadCharacter) LoadCharacter = nullptr;
  decltype(&::UnloadCharacter) UnloadCharacter = nullptr;
  decltype(&::Think) Think = nullptr;
  decltype(&::ExpandTags) ExpandTags = nullptr;
  decltype(&::GetProperty) GetProperty = nullptr;
  decltype(&::SetProperty) SetProperty = nullptr;

 private:
  template <typename F>
  void Bind(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(FHandle, name));
  }
  void* FHandle;
};

}  // namespace kiv::test
