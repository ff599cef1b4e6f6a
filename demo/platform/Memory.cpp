#include "demo/platform/Memory.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace kivdemo::platform {

#if defined(_WIN32)

void* AllocBlock(std::size_t size) noexcept {
  return reinterpret_cast<void*>(GlobalAlloc(GMEM_FIXED, size == 0 ? 1 : size));
}

void FreeBlock(void* block) noexcept {
  if (block != nullptr) GlobalFree(reinterpret_cast<HGLOBAL>(block));
}

#else

// malloc(0) may answer nullptr; a text block holds at least its NUL.
void* AllocBlock(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }

void FreeBlock(void* block) noexcept { std::free(block); }

#endif

}  // namespace kivdemo::platform
