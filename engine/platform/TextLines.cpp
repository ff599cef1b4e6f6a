// Splitting file text into lines, and the read overlay: the same on every
// platform.
#include <utility>

#include "platform/TextFile.h"

namespace kiv::platform {

TStringList SplitLines(std::string_view bytes) {
  size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  TStringList lines;
  size_t start = 0;
  // A break at the very end leaves start equal to the size, so "a\r\n" gives one line, not two.
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one break: "a\r\nb" gives a and b, while "a\n\rb" gives an empty line
    // between them.
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

namespace {
thread_local TReadOverlay* tOverlay = nullptr;
}  // namespace

// Takes no ownership: the overlay must stay alive for as long as it is set.
TReadOverlay* SetReadOverlay(TReadOverlay* overlay) { return std::exchange(tOverlay, overlay); }

const std::string* OverlaidText(const std::u16string& path) {
  return tOverlay == nullptr ? nullptr : tOverlay->Find(path);
}

}  // namespace kiv::platform
