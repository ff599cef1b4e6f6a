// Injected faults in the text file layer: the n-th call of one system call
// (open, read, write, fsync, close, rename) fails with EIO, writes only half
// of what it was given, or ends the process right there (for a child made
// with fork). A TFaultPlan puts its table of the layer's calls
// (platform/posix/FileCalls.h) in force through the environment
// (platform/Environment.h) for its lifetime; the tests that use it are
// single-threaded while a plan is in force.
// Header-only, so each test program uses it without linking another.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/Environment.h"
#include "platform/posix/FileCalls.h"

namespace kiv::test {

enum class TCall { Open, Read, Write, Fsync, Close, Rename };
enum class TFault { Fail, ShortWrite, Die };

inline const char* CallName(TCall call) {
  static const char* const kNames[] = {"open", "read", "write", "fsync", "close", "rename"};
  return kNames[static_cast<int>(call)];
}
inline const char* FaultName(TFault fault) {
  static const char* const kNames[] = {"fails", "writes half", "dies"};
  return kNames[static_cast<int>(fault)];
}

class TFaultPlan {
 public:
  // The Nth call (from 1) of Call suffers Fault; later calls run normally.
  TFaultPlan(TCall call, int nth, TFault fault) {
    State() = {call, nth, fault, 0, false};
    static platform::TFileCalls calls = platform::DefaultFileCalls();
    calls.Open = [](const char* path, int flags, mode_t mode) {
      const auto& d = platform::DefaultFileCalls();
      return Hit(TCall::Open) ? Failed<int>() : d.Open(path, flags, mode);
    };
    calls.Read = [](int fd, void* buffer, size_t size) {
      const auto& d = platform::DefaultFileCalls();
      return Hit(TCall::Read) ? Failed<ssize_t>() : d.Read(fd, buffer, size);
    };
    calls.Write = [](int fd, const void* buffer, size_t size) {
      const auto& d = platform::DefaultFileCalls();
      if (!Hit(TCall::Write)) return d.Write(fd, buffer, size);
      if (State().Fault == TFault::ShortWrite && size > 1) return d.Write(fd, buffer, size / 2);
      return Failed<ssize_t>();
    };
    calls.Fsync = [](int fd) {
      return Hit(TCall::Fsync) ? Failed<int>() : platform::DefaultFileCalls().Fsync(fd);
    };
    calls.Close = [](int fd) {
      // A failed close still releases the descriptor, as on Linux.
      const int result = platform::DefaultFileCalls().Close(fd);
      return Hit(TCall::Close) ? Failed<int>() : result;
    };
    calls.Rename = [](const char* from, const char* to) {
      return Hit(TCall::Rename) ? Failed<int>() : platform::DefaultFileCalls().Rename(from, to);
    };
    platform::TEnvironment faulty = platform::CurrentEnvironment();
    faulty.FileCalls = &calls;
    FOuter = platform::ReplaceEnvironment(faulty);
  }
  ~TFaultPlan() { platform::ReplaceEnvironment(FOuter); }
  TFaultPlan(const TFaultPlan&) = delete;
  TFaultPlan& operator=(const TFaultPlan&) = delete;

  // Whether the fault happened (the Nth call was made).
  bool Struck() const { return State().Struck; }

 private:
  struct TState {
    TCall Call;
    int Nth;
    TFault Fault;
    int Count;
    bool Struck;
  };
  platform::TEnvironment FOuter;
  static TState& State() {
    static TState state{};
    return state;
  }
  static bool Hit(TCall call) {
    TState& s = State();
    if (call != s.Call || ++s.Count != s.Nth) return false;
    s.Struck = true;
    if (s.Fault == TFault::Die) _exit(86);
    return true;
  }
  template <class T>
  static T Failed() {
    errno = EIO;
    return -1;
  }
};

}  // namespace kiv::test
