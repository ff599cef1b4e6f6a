// The system calls of the text file layer (TextFile.cpp), reached through
// one table so that tests can make any of them fail or end the process at
// that point: a test seam, not an interface. The engine never changes the
// table; a test replaces entries and puts the defaults back when done.
// Normal builds pay one indirect call per system call, nothing beside the
// call itself.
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

// The table in force, initially DefaultFileCalls(). Not synchronised: change
// it only while no other thread reads or writes files.
TFileCalls& FileCallsForTesting();
// The calls of the system.
const TFileCalls& DefaultFileCalls();

}  // namespace kiv::platform
