// File names as POSIX takes them: UTF-8, "/" separators.
#include "platform/Path.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kiv::platform {

bool FileExists(const std::u16string& path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(ToNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameFile(const std::u16string& a, const std::u16string& b) {
  struct stat first {};
  struct stat second {};
  return !a.empty() && !b.empty() && ::stat(ToNativePath(a).c_str(), &first) == 0 &&
         ::stat(ToNativePath(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool DeleteFile(const std::u16string& path) {
  if (path.empty()) return false;
  return ::unlink(ToNativePath(path).c_str()) == 0;
}

}  // namespace kiv::platform
