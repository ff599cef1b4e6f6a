// The system calls of the text file layer (TextFile.cpp), reached through
// one table so that tests can make any of them fail or end the process at
// that point: a test seam, not an interface. The table in force is the
// environment's (platform/Environment.h), else the system's; the engine
// never replaces it, a test puts its own table in force and the previous
// environment back when done. Normal builds pay one indirect call per system
// call and the look-up of the environment.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace kiv::platform {

struct TFileCalls {
  int (*Open)(const char* path, int flags, mode_t mode);
  ssize_t (*Read)(int fd, void* buffer, size_t size);
  ssize_t (*Write)(int fd, const void* buffer, size_t size);
  int (*Fsync)(int fd);
  int (*Ftruncate)(int fd, off_t length);
  int (*Close)(int fd);
  int (*Rename)(const char* from, const char* to);
};

// The calls of the system, which a test's table wraps.
const TFileCalls& DefaultFileCalls();

}  // namespace kiv::platform
