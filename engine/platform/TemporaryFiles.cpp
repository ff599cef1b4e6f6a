// The names of the safe write's temporary files: the same on every platform.
#include "platform/TemporaryFiles.h"

#include <algorithm>
#include <charconv>

namespace kiv::platform {

namespace {

constexpr std::string_view kPrefix = ".kiv-";
constexpr std::string_view kSuffix = ".tmp";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string TemporaryFileName(std::uint64_t Pid, std::uint64_t Salt, std::uint64_t Counter) {
  return std::string(kPrefix) + std::to_string(Pid) + "-" + std::to_string(Salt) + "-" +
         std::to_string(Counter) + std::string(kSuffix);
}

std::uint64_t TemporaryFileWriter(std::string_view Name) {
  if (!Name.starts_with(kPrefix) || !Name.ends_with(kSuffix)) return 0;
  Name = Name.substr(kPrefix.size(), Name.size() - kPrefix.size() - kSuffix.size());
  const size_t dash = Name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == Name.size()) return 0;
  const std::string_view pid = Name.substr(0, dash);
  const std::string_view rest = Name.substr(dash + 1);
  // std::all_of, not the ranges form: the WebAssembly build's C++ library has
  // no ranges algorithms yet.
  if (!std::all_of(pid.begin(), pid.end(), IsDigit) ||
      !std::all_of(rest.begin(), rest.end(), [](char c) { return IsDigit(c) || c == '-'; })) {
    return 0;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), value);
  return error == std::errc() && end == pid.data() + pid.size() ? value : 0;
}

}  // namespace kiv::platform
