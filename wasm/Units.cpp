// Text between the module and its wrapper; see Units.h.
#include "Units.h"

#include <cstdlib>
#include <cstring>

namespace kiv::wasm {

std::u16string TakeUnits(const char16_t* Units, int32_t Length) {
  if (Units == nullptr || Length <= 0) return {};
  return std::u16string(Units, static_cast<size_t>(Length));
}

char16_t* GiveUnits(const std::u16string& Text, int32_t* Length) {
  // One unit more, so that the empty text is a block too.
  auto* block = static_cast<char16_t*>(std::malloc((Text.size() + 1) * sizeof(char16_t)));
  if (block == nullptr) return nullptr;
  std::memcpy(block, Text.data(), Text.size() * sizeof(char16_t));
  block[Text.size()] = 0;
  *Length = static_cast<int32_t>(Text.size());
  return block;
}

}  // namespace kiv::wasm
