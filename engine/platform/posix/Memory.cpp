#include "platform/Memory.h"

#include <cstdlib>

namespace kiv::platform {

// malloc(0) may answer nullptr; a text block always holds at least its NUL,
// so a zero size is never asked for in practice.
void* GlobalAllocFixed(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }

void GlobalFreeBlock(void* block) noexcept { std::free(block); }

}  // namespace kiv::platform
