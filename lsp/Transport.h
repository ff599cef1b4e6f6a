// The framing of the Language Server Protocol over a byte stream: header
// lines ("Content-Length: N", others ignored) ended by an empty line, then N
// bytes of JSON. Lines end with CR LF; a bare LF is taken too.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

namespace kiv::lsp {

enum class TReadResult {
  Message,    // Body holds one message's bytes
  Malformed,  // the header had no usable length; Why says what was wrong
  End,        // the stream ended (between messages or inside one)
};

// Messages larger than this are refused (and their bytes skipped) rather
// than held in memory.
inline constexpr std::size_t kMaxMessageBytes = 64u << 20;

TReadResult ReadMessage(std::istream& In, std::string& Body, std::string& Why);

// Writes Body with its header and flushes, so the client sees it at once.
void WriteMessage(std::ostream& Out, const std::string& Body);

}  // namespace kiv::lsp
