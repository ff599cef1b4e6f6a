// The memory of text blocks, the host's side of the engine's block protocol:
// a block the host hands in is released by the engine, a block the engine
// hands back is released by the host, so both sides must use the same
// allocator. That is malloc/free on POSIX and GlobalAlloc(GMEM_FIXED)/
// GlobalFree on Windows, exactly as the engine does.
#pragma once

#include <cstddef>

namespace kivdemo::platform {

// A new block of `size` bytes (at least one), or nullptr when it cannot be
// allocated.
void* AllocBlock(std::size_t size) noexcept;

// Releases a block the engine returned; nullptr is ignored.
void FreeBlock(void* block) noexcept;

}  // namespace kivdemo::platform
