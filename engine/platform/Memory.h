// Global memory blocks for text crossing the library boundary.
//
// On Windows a block comes from GlobalAlloc(GMEM_FIXED) (its handle is its
// address) and goes back with GlobalFree. On POSIX a block is malloc'ed and
// free'd, their counterparts, so a host in any language releases what it gets
// with its C library's free().
#pragma once

#include <cstddef>

namespace kiv::platform {

// A new block of `size` bytes, or nullptr when it cannot be allocated.
void* GlobalAllocFixed(std::size_t size) noexcept;

// Releases a block from GlobalAllocFixed or from the host; nullptr is ignored.
void GlobalFreeBlock(void* block) noexcept;

}  // namespace kiv::platform
