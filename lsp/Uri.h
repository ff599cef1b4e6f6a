// file: URIs and the paths they name. Only the file scheme names a file; a
// URI of another scheme (an editor's unsaved "untitled:" buffer) names none.
#pragma once

#include <optional>
#include <string>

namespace kiv::lsp {

// The path of a "file://" URI (percent escapes decoded, UTF-8 to UTF-16);
// nothing for another scheme or a URI that does not decode.
std::optional<std::u16string> PathOfUri(const std::string& Uri);

// The "file://" URI of an absolute path; every byte but unreserved ones and
// "/" is percent-escaped.
std::string UriOfPath(const std::u16string& Path);

}  // namespace kiv::lsp
