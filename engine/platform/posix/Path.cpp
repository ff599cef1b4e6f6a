// File names as POSIX takes them: UTF-8, "/" separators.
#include "platform/Path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    // stat follows links, so a link whose target is gone also counts as Missing, as does a path
    // that cannot be reached for lack of permission; only a loop of links is told apart.
    return errno == ELOOP ? TFileKind::LinkLoop : TFileKind::Missing;
  }
  if (S_ISREG(st.st_mode)) return TFileKind::Regular;
  if (S_ISDIR(st.st_mode)) return TFileKind::Folder;
  if (S_ISFIFO(st.st_mode)) return TFileKind::Pipe;
  if (S_ISSOCK(st.st_mode)) return TFileKind::Socket;
  return TFileKind::Device;
}

// Compares device and inode, so hard links and symbolic links to one file are the same; a path
// that stat cannot reach matches nothing, not even itself.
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

std::vector<std::string> ListFileNames(const std::u16string& folder) {
  std::vector<std::string> names;
  const std::string native = folder.empty() ? std::string(".") : ToNativePath(folder);
  DIR* dir = ::opendir(native.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    const std::string name = entry->d_name;
    // d_name carries no folder, so the folder goes in front; the test drops ".", ".." and
    // subfolders but keeps links to regular files.
    if (::stat((native + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      names.push_back(name);
    }
  }
  ::closedir(dir);
  // readdir gives names in no set order; sorting by byte value makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kiv::platform
