// The engine's own thread: the watcher of an entrusted program runs on one.
//
// A TThread runs one function once, at the lowest priority the platform
// allows, and Join waits until that function has returned (on Windows, one
// the system has not begun yet is dropped instead).
//
// On POSIX it is a std::thread whose nice value drops to 19 (on Linux the nice
// value belongs to each thread). On Windows the function runs as a work
// callback of the system thread pool at THREAD_PRIORITY_LOWEST, and Join
// waits for the pool to report the callback's return, or cancels a callback
// still queued, so that a pool the host keeps busy never holds up Join. A
// Windows DLL cannot wait for a thread of its own to end while it is being
// unloaded (ending a thread takes the loader lock that the unloading holds),
// but it can wait for that report, so a host may free the library while an
// entrusted program runs. When the
// process exits, Windows has already ended every other thread before the
// library's static objects go: Join then waits for nothing.
#pragma once

#include <functional>
#include <memory>

namespace kiv::platform {

class TThread {
 public:
  TThread();
  // Joins.
  ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Runs `body` on another thread. Only the first call starts anything.
  // Throws std::system_error when no thread can be had.
  void Start(std::function<void()> body);
  bool Started() const;
  // Waits until the body has returned; returns at once when never started.
  // On Windows a body the pool has not begun is dropped: once Join returns the
  // body is not running and never will.
  void Join();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace kiv::platform
