// What the fuzz targets share: a check that stops the run with a message
// (libFuzzer then saves the input as a crash), and the reading of byte
// inputs into engine texts.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace kiv::fuzz {

// Stops the process when an invariant does not hold.
#define KIV_FUZZ_CHECK(cond, ...)                                                         \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      std::fprintf(stderr, "invariant failed at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
      std::fprintf(stderr, "  " __VA_ARGS__);                                             \
      std::fprintf(stderr, "\n");                                                         \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

// Code page 932 bytes as the engine reads them.
inline std::u16string Text(std::string_view bytes) { return platform::AnsiToUnicode(bytes); }

// Splits Bytes at the first occurrence of Separator: the part before it is
// returned, the rest stays in Bytes (empty when there is none).
inline std::string_view TakeUntil(std::string_view& bytes, char separator) {
  const size_t at = bytes.find(separator);
  std::string_view head = bytes.substr(0, at);
  bytes = at == std::string_view::npos ? std::string_view() : bytes.substr(at + 1);
  return head;
}

}  // namespace kiv::fuzz
