#include "Utilities.h"

#include <cstring>

#include "platform/Memory.h"

namespace kiv {

std::string BlockToString(void* Block, int32_t Size) noexcept {
  std::string text;
  if (Block != nullptr && Size > 1) {
    const char* bytes = static_cast<const char*>(Block);
    const void* nul = std::memchr(bytes, '\0', static_cast<std::size_t>(Size - 1));
    std::size_t length =
        nul != nullptr ? static_cast<const char*>(nul) - bytes : static_cast<std::size_t>(Size - 1);
    try {
      text.assign(bytes, length);
    } catch (...) {
      // Out of memory: the inbound text is lost, but the block is still ours
      // to free and the caller carries on with the empty text.
      text.clear();
    }
  }
  platform::GlobalFreeBlock(Block);
  return text;
}

void* StringToBlock(const std::string& Text) noexcept {
  void* block = platform::GlobalAllocFixed(Text.size() + 1);
  if (block != nullptr) std::memcpy(block, Text.c_str(), Text.size() + 1);
  return block;
}

}  // namespace kiv
