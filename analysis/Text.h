// Text between the terminal (UTF-8) and the engine (UTF-16 inside, code
// page 932 at every edge).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv::analysis {

// UTF-8 to UTF-16; a byte that starts no well-formed sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view Text);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view Text);

// Text a user typed as the engine receives it through a code page 932
// block: every character with no code page 932 form becomes one "?". Lost
// receives those characters, each once per occurrence.
std::u16string ThroughCodePage(std::u16string_view Text, std::vector<std::u16string>* Lost);

// A number for messages.
std::u16string Decimal(long long Value);

}  // namespace kiv::analysis
