// Injected faults in the text file layer: the n-th call of one system call
// (open, read, write, fsync, close, rename) fails with EIO, writes only half
// of what it was given, or ends the process right there (for a child made
// with fork); and, for every call, the state of the file system: a folder
// that refuses new files, a full disk. A TFaultPlan puts its table of the
// layer's calls (platform/posix/FileCalls.h) in force through the environment
// (platform/Environment.h) for its lifetime; the tests that use it are
// single-threaded while a plan is in force.
// Header-only, so each test program uses it without linking another.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/Environment.h"
#include "platform/posix/FileCalls.h"

namespace kiv::test {

enum class TCall { Open, Read, Write, Fsync, Close, Rename };
enum class TFault { Fail, ShortWrite, Die };

// What holds for every call while a plan is in force.
struct TFileSystem {
  // Creating a file fails with EACCES, as in a folder without write
  // permission; existing files open as before.
  bool RefusesNewFiles = false;
  // A write gets only the bytes that fit before the file's current end
  // (overwriting needs no new room) and fails with ENOSPC when none do.
  bool Full = false;
};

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
  // The Nth call (from 1) of Call suffers Fault (none for Nth 0); later calls
  // run normally, in the file system given.
  TFaultPlan(TCall call, int nth, TFault fault, TFileSystem fileSystem = {}) {
    State() = {call, nth, fault, 0, false, fileSystem};
    static platform::TFileCalls calls = platform::DefaultFileCalls();
    calls.Open = [](const char* path, int flags, mode_t mode) {
      const auto& d = platform::DefaultFileCalls();
      if (Hit(TCall::Open)) return Failed<int>();
      if (State().FileSystem.RefusesNewFiles && (flags & O_CREAT) != 0) {
        errno = EACCES;
        return -1;
      }
      return d.Open(path, flags, mode);
    };
    calls.Read = [](int fd, void* buffer, size_t size) {
      const auto& d = platform::DefaultFileCalls();
      return Hit(TCall::Read) ? Failed<ssize_t>() : d.Read(fd, buffer, size);
    };
    calls.Write = [](int fd, const void* buffer, size_t size) {
      const auto& d = platform::DefaultFileCalls();
      if (Hit(TCall::Write)) {
        if (State().Fault == TFault::ShortWrite && size > 1) return d.Write(fd, buffer, size / 2);
        return Failed<ssize_t>();
      }
      if (State().FileSystem.Full) {
        size = std::min(size, RoomBeforeEnd(fd));
        if (size == 0) {
          errno = ENOSPC;
          return ssize_t{-1};
        }
      }
      return d.Write(fd, buffer, size);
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
    TFileSystem FileSystem;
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
  static size_t RoomBeforeEnd(int fd) {
    struct stat st {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (::fstat(fd, &st) != 0 || at < 0 || at >= st.st_size) return 0;
    return static_cast<size_t>(st.st_size - at);
  }
  template <class T>
  static T Failed() {
    errno = EIO;
    return -1;
  }
};

}  // namespace kiv::test
