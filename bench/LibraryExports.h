// The library's exports as a host reaches them: loaded at run time from the
// built library (KIV_LIBRARY_PATH), as the programs that embed it do, so that
// the benchmarks time what a host gets. Blocks are passed as the host
// protocol asks: code page 932 text with its terminating zero, allocated by
// the caller and freed by the side that receives it.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kiv.h"

namespace kiv::bench {

struct TExports {
  TExports() {
    handle = dlopen(KIV_LIBRARY_PATH, RTLD_NOW);
    if (handle == nullptr) std::abort();
    load = reinterpret_cast<decltype(load)>(dlsym(handle, "LoadCharacter"));
    unload = reinterpret_cast<decltype(unload)>(dlsym(handle, "UnloadCharacter"));
    think = reinterpret_cast<decltype(think)>(dlsym(handle, "Think"));
    expand = reinterpret_cast<decltype(expand)>(dlsym(handle, "ExpandTags"));
  }
  void* handle;
  decltype(&::LoadCharacter) load;
  decltype(&::UnloadCharacter) unload;
  decltype(&::Think) think;
  decltype(&::ExpandTags) expand;
};

inline TExports& Lib() {
  static TExports exports;
  return exports;
}

// A block holding text and its terminating zero; size is set to its length.
inline void* Block(const std::string& text, int32_t& size) {
  size = static_cast<int32_t>(text.size() + 1);
  void* block = std::malloc(text.size() + 1);
  std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

// The text of a block the library handed back, which is freed.
inline std::string Take(void* block, int32_t size) {
  std::string text(static_cast<const char*>(block), static_cast<size_t>(size - 1));
  std::free(block);
  return text;
}

}  // namespace kiv::bench
