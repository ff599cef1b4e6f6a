// The text-block routines of the exported interface.
//
// A text block is a fixed global-memory block holding code page 932 text and
// a NUL, travelling with a size that counts length + 1. BlockToString takes
// ownership of an inbound block and always frees it; StringToBlock makes an
// outbound block that the host frees. Neither ever throws.
#pragma once

#include <cstdint>
#include <string>

namespace kiv {

// The text in Block: at most Size - 1 bytes, stopping at the first NUL; never
// reads beyond that. A nil block, or a Size of 1 or less (also a negative one,
// which the protocol does not allow), gives the empty text. The block, when
// not nil, is freed in every case.
std::string BlockToString(void* Block, int32_t Size) noexcept;

// A new block of Text.size() + 1 bytes holding Text and a NUL; nil when it
// cannot be allocated. The caller writes Text.size() + 1 into the size.
void* StringToBlock(const std::string& Text) noexcept;

}  // namespace kiv
