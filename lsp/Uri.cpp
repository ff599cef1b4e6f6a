// file: URIs; see Uri.h.
#include "Uri.h"

#include <cctype>

#include "OpenFiles.h"
#include "Text.h"

namespace kiv::lsp {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::u16string> PathOfUri(const std::string& Uri) {
  const std::string scheme = "file://";
  if (Uri.size() < scheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(Uri[i])) != scheme[i]) return std::nullopt;
  }
  // "file://host/path": the path begins at the first "/" after the host.
  const std::size_t slash = Uri.find('/', scheme.size());
  if (slash == std::string::npos) return std::nullopt;
  std::string path;
  for (std::size_t i = slash; i < Uri.size(); ++i) {
    // A bare "?" or "#" ends the path. Escaped as "%3F" or "%23" it belongs to the name and is
    // decoded below.
    if (Uri[i] == '?' || Uri[i] == '#') break;
    if (Uri[i] != '%') {
      path += Uri[i];
      continue;
    }
    // Both digits must lie inside the text, so a URI ending in "%4" is refused.
    if (i + 2 >= Uri.size() || HexValue(Uri[i + 1]) < 0 || HexValue(Uri[i + 2]) < 0) {
      return std::nullopt;
    }
    // One escape is one byte: "%E3" is 14 * 16 + 3 = 227. A UTF-8 character can span several
    // escapes, so the conversion waits until all bytes are collected.
    path += static_cast<char>(HexValue(Uri[i + 1]) * 16 + HexValue(Uri[i + 2]));
    i += 2;
  }
  // "%00" decodes to a NUL, which would cut the name short wherever it is used as a C string.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return kiv::analysis::FromUtf8(path);
}

std::string UriOfPath(const std::u16string& Path) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : kiv::analysis::ComparablePath(Path)) {
    // A plain char can be negative, which neither isalnum nor the index into kHex allows. A space,
    // 0x20, becomes "%20".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    }
  }
  return uri;
}

}  // namespace kiv::lsp
