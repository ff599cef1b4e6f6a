// Watching the programs a test starts: waiting for a condition with a
// deadline, and telling a running program from an ended one that is left to
// nobody in this process.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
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

// Ended, and nothing of it left for this process to reap: gone from the
// process table, or a zombie whose parent is another process (the system's
// reaper, which in some containers never reaps). A zombie still answers kill.
inline bool Reaped(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  if (text.empty()) return kill(pid, 0) == -1 && errno == ESRCH;
  // "pid (name) state ppid ...": the name may hold blanks and parentheses.
  std::istringstream fields(text.substr(text.rfind(')') + 1));
  char state = 0;
  int parent = 0;
  fields >> state >> parent;
  return state == 'Z' && parent != getpid();
}

}  // namespace kiv::test
