#include "platform/Memory.h"

#include "platform/win/WinApi.h"

namespace kiv::platform {

// A fixed block's handle is its address.
void* GlobalAllocFixed(std::size_t size) noexcept {
  return ::GlobalAlloc(GMEM_FIXED, size == 0 ? 1 : size);
}

void GlobalFreeBlock(void* block) noexcept {
  if (block != nullptr) ::GlobalFree(block);
}

}  // namespace kiv::platform
