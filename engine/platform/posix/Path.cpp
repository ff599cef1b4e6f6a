// File names as POSIX takes them: UTF-8, "/" separators.
#include "platform/Path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kiv::platform {

bool FileExists(const std::u16string& path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(ToNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TFileKind KindOfFile(const std::u16string& path) {
  struct stat st {};
  if (path.empty()) return TFileKind::Missing;
  if (::stat(ToNativePath(path).c_str(), &st) != 0) {
    return errno == ELOOP ? TFileKind::LinkLoop : TFileKind::Missing;
  }
  if (S_ISREG(st.st_mode)) return TFileKind::Regular;
  if (S_ISDIR(st.st_mode)) return TFileKind::Folder;
  if (S_ISFIFO(st.st_mode)) return TFileKind::Pipe;
  if (S_ISSOCK(st.st_mode)) return TFileKind::Socket;
  return TFileKind::Device;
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
