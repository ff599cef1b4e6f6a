// Fixtures shared by the test programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Environment.h"

namespace kiv::test {

// UTF-8 source text to the engine's UTF-16 and to code page 932 bytes.
std::u16string U(const std::string& utf8);
std::string Ansi(const std::string& utf8);
// UTF-16 back to UTF-8, for readable failure messages.
std::string Utf8(const std::u16string& text);

// A fresh folder under the system's temporary folder, removed (with
// everything in it) when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // The path of a file in the folder, as engine text.
  std::u16string File(const std::string& relative) const;
  // Writes UTF-8 lines as code page 932, each followed by CR LF; creates
  // missing folders.
  void WriteLines(const std::string& relative, const std::vector<std::string>& utf8Lines) const;
  // Writes raw bytes.
  void WriteBytes(const std::string& relative, const std::string& bytes) const;
  std::string ReadBytes(const std::string& relative) const;

 private:
  std::filesystem::path FPath;
};

// Fixes the clock and the random source of the environment for the lifetime
// of the object, and then puts the environment before it back. localNow is
// the local time the clock shows, as days since 1899-12-30 on a straight time
// line (see platform/Environment.h): the date-time value the engine reads is
// localNow itself from that date on. randomSeed is the state the generator
// takes whenever it reseeds, as the UTC time of day in milliseconds would be.
class FixedClock {
 public:
  FixedClock(double localNow, uint32_t randomSeed);
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

 private:
  platform::TEnvironment FOuter;
};

// Runs the check where file permissions bind: as root, in a child process
// that has become the unprivileged user "nobody" (65534) and returns at once
// with the check's result; otherwise in this process. The check must not use
// the test macros, and files it needs must be open to "nobody".
bool RunWithoutPrivileges(const std::function<bool()>& check);

}  // namespace kiv::test
