// Watching the programs a test starts: waiting for a condition with a
// deadline, and telling a running program from an ended and reaped one.
#pragma once

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

namespace kiv::test {

// Polls until the condition holds; false when it did not within 10 s.
inline bool Eventually(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline bool Alive(int pid) { return kill(pid, 0) == 0; }
// Gone from the process table: ended and reaped (a zombie still answers).
inline bool Reaped(int pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

}  // namespace kiv::test
