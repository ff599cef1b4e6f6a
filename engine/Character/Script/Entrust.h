// The watcher of an entrusted external program.
//
// A TEntrust owns the handle of one started program and a thread
// (platform/Thread.h), at the lowest priority the platform allows, that waits
// for the program in periods of 100 ms. The watching ends when the program
// ends, when the wait fails, or at the first check after a stop request; the
// thread then closes the handle and calls its on-done callback once, and ends.
//
// Disposing of a watcher (its destructor) requests a stop and waits for the
// thread, so it returns within about one wait period (a thread the system
// has not begun yet is dropped, and the handle closes with the watcher). The
// program itself is never stopped; one still running runs on, and nothing of
// the library waits for it (platform/Process.h).
//
// The callback runs on the watcher's thread. Its owner, the character, makes
// the report an atomic flag (FEntrustDone), which the engine's thread reads and
// clears without a lock; the watcher never touches anything else of it.
#pragma once

#include <atomic>
#include <functional>

#include "platform/Process.h"
#include "platform/Thread.h"

namespace kiv {

class TEntrust {
 public:
  using TOnDone = std::function<void()>;

  static constexpr int kWaitPeriodMs = 100;

  // A watcher of `process` that keeps the callback and the handle. A
  // suspended watcher runs only once Start is called.
  TEntrust(bool createSuspended, TOnDone onDone, platform::TProcess process);
  ~TEntrust();
  TEntrust(const TEntrust&) = delete;
  TEntrust& operator=(const TEntrust&) = delete;

  // Starts the thread of a suspended watcher; does nothing afterwards.
  void Start();
  // Asks the thread to stop watching; it notices within one wait period.
  void Terminate();
  // Waits until the thread has ended (returns at once when never started).
  void WaitFor();
  // True once the watcher has seen its program end (or found that it cannot
  // wait for it); false while the program may still be running, also after a
  // stop request that came first.
  bool ProgramEnded() const { return FProgramEnded; }

 private:
  void Execute();

  TOnDone FOnDone;
  platform::TProcess FProcess;  // touched only by the thread once it runs
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FProgramEnded{false};
  platform::TThread FThread;
};

}  // namespace kiv
