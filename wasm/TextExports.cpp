// Code page 932 for the wrapper: the wrapper calls the six exports with the
// blocks these make and reads their answers back through them, so every
// conversion is the engine's own tables and an answer's bytes are the
// native library's.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Units.h"
#include "platform/CodePage.h"

using namespace kiv;

extern "C" {

// An inbound block (malloc'ed, NUL-terminated) with the code page 932 form
// of the text; *Size receives its size as the exports count it (bytes + 1).
char* kiv_wasm_to_cp932(const char16_t* Units, int32_t Length, int32_t* Size) {
  const std::string bytes = platform::UnicodeToAnsi(wasm::TakeUnits(Units, Length));
  auto* block = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (block == nullptr) return nullptr;
  std::memcpy(block, bytes.data(), bytes.size());
  block[bytes.size()] = '\0';
  *Size = static_cast<int32_t>(bytes.size() + 1);
  return block;
}

// The text of Length bytes of code page 932 at Bytes, as UTF-16 units.
char16_t* kiv_wasm_from_cp932(const char* Bytes, int32_t Length, int32_t* Units) {
  const std::string_view bytes(Bytes, Length > 0 ? static_cast<size_t>(Length) : 0);
  return wasm::GiveUnits(platform::AnsiToUnicode(bytes), Units);
}

}  // extern "C"
