// Bounds on time and memory for the tests of hostile inputs and of long
// runs: they catch a hang or a runaway allocation, they do not measure speed
// (the benchmarks under bench/ do that).
//
// Memory is read from /proc/self/status: the resident set now (VmRSS) and
// its peak so far (VmHWM), in MB; 0 where the file does not exist. Under a
// sanitizer every operation is several times slower and heavier, so the
// time bounds grow by kSanitizerSlowdown there.
// Header-only, so each test program uses it without linking another.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kiv::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif
#else
inline constexpr bool kUnderSanitizer = false;
#endif

inline constexpr double kSanitizerSlowdown = 10;

// The bound for work that takes well under Seconds in a normal build.
inline double SecondsBound(double seconds) {
  return kUnderSanitizer ? seconds * kSanitizerSlowdown : seconds;
}

// One line "Name:   123 kB" of /proc/self/status, in MB.
inline double StatusMb(const char* name) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  double mb = 0;
  const size_t length = std::strlen(name);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
      mb = std::atof(line + length + 1) / 1024.0;
      break;
    }
  }
  std::fclose(f);
  return mb;
}

inline double ResidentMb() { return StatusMb("VmRSS"); }
inline double PeakResidentMb() { return StatusMb("VmHWM"); }

// Seconds since construction.
class Stopwatch {
 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
  }

 private:
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

}  // namespace kiv::test
