/*
 * Turns readable UTF-8 test text into the engine's encodings and lends tests a scratch folder, a
 * pinned environment and a process without root rights. Text passes through U to UTF-16 and from
 * there through Ansi to code page 932, the route WriteLines takes to fill data files. The folder
 * and the environment are undone by destructors, so a test must keep the object alive for as long
 * as it relies on it.
 */
#include "support/TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/CodePage.h"
#include "platform/Path.h"

namespace kiv::test {

namespace fs = std::filesystem;

// The high bits of the lead byte give the length, and each further byte adds six bits: E3 81 82
// starts with 3, becomes 0xC1, then 0x3042.
std::u16string U(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    int n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      n = 3;
    } else {
      cp = c & 0x07;
      n = 4;
    }
    for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      // Beyond the first plane one character takes two units: U+1F600 leaves 0xF600, which gives
      // D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf8(const std::u16string& text) { return platform::ToUtf8(text); }

std::string Ansi(const std::string& utf8) { return platform::UnicodeToAnsi(U(utf8)); }

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("kiv-test-" + std::to_string(rd()));
    // False means the folder already exists, so another name is drawn and no folder is shared.
    if (fs::create_directory(p)) {
      FPath = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure instead of throwing, which in a destructor would
  // end the program.
  std::error_code ec;
  fs::remove_all(FPath, ec);
}

std::u16string TempDir::File(const std::string& relative) const {
  return U((FPath / relative).string());
}

void TempDir::WriteLines(const std::string& relative,
                         const std::vector<std::string>& utf8Lines) const {
  std::string bytes;
  for (const auto& line : utf8Lines) bytes += Ansi(line) + "\r\n";
  WriteBytes(relative, bytes);
}

void TempDir::WriteBytes(const std::string& relative, const std::string& bytes) const {
  fs::path p = FPath / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string TempDir::ReadBytes(const std::string& relative) const {
  std::ifstream in(FPath / relative, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

FixedClock::FixedClock(double localNow, uint32_t randomSeed)
    : FOuter(platform::CurrentEnvironment()) {
  platform::TEnvironment fixed = FOuter;
  fixed.LocalNow = localNow;
  fixed.RandomSeed = randomSeed;
  platform::ReplaceEnvironment(fixed);
}

FixedClock::~FixedClock() { platform::ReplaceEnvironment(FOuter); }

bool RunWithoutPrivileges(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  pid_t pid = ::fork();
  if (pid == 0) {
    // The group goes first, because a process that has given up root may no longer change it.
    bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && check();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace kiv::test
