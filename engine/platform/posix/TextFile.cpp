#include "platform/TextFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <random>

#include "Errors.h"
#include "platform/Environment.h"
#include "platform/Path.h"
#include "platform/TemporaryFiles.h"
#include "platform/posix/FileCalls.h"

namespace kiv::platform {

namespace {

int SystemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

constexpr TFileCalls kSystemCalls = {SystemOpen,  ::read,  ::write, ::fsync,
                                     ::ftruncate, ::close, ::rename};

// The calls in force: the environment's table, else the system's.
const TFileCalls& Calls() {
  const TFileCalls* replaced = CurrentEnvironment().FileCalls;
  return replaced != nullptr ? *replaced : kSystemCalls;
}

[[noreturn]] void Fail(const char* what, const std::string& nativePath, int error) {
  throw kiv::EFileError(std::string(what) + " " + nativePath + ": " + std::strerror(error));
}

// Closes a descriptor on every path out of a function.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : FFd(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return FFd; }
  // Reports the result, since a failed close may mean unwritten data.
  bool Close() {
    if (FFd < 0) return true;
    int fd = FFd;
    FFd = -1;
    return Calls().Close(fd) == 0;
  }

 private:
  int FFd;
};

// The file's bytes, up to where its first maxLines lines are whole: a line
// ends at CR, LF or CR LF, so 2 * maxLines of those bytes end at least
// maxLines lines.
std::string ReadHead(const std::string& nativePath, size_t maxLines) {
  FileDescriptor fd(Calls().Open(nativePath.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (fd.Get() < 0) Fail("cannot open", nativePath, errno);
  const size_t enough = maxLines > kAllLines / 2 ? kAllLines : 2 * maxLines;
  size_t breaks = 0;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = Calls().Read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot read", nativePath, errno);
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
    breaks += static_cast<size_t>(
        std::count_if(buffer, buffer + n, [](char c) { return c == '\r' || c == '\n'; }));
    if (breaks >= enough) return bytes;
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = Calls().Write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string JoinLines(const TStringList& lines) {
  size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const auto& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

// The folder part of a native path, with its "/"; empty for a bare name.
std::string FolderOf(const std::string& nativePath) {
  size_t slash = nativePath.rfind('/');
  return slash == std::string::npos ? std::string() : nativePath.substr(0, slash + 1);
}

// A symbolic link is written through: the file it names (following a chain of
// links, relative ones from the folder of the link) is the one replaced, so
// the link itself stays. A path that is no link comes back unchanged; a loop
// comes back as one of its links, which stat then reports (ELOOP).
std::string ResolveLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    char buffer[4096];
    ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0 || static_cast<size_t>(n) == sizeof buffer) return path;
    std::string link(buffer, static_cast<size_t>(n));
    path = link.starts_with('/') ? link : FolderOf(path) + link;
  }
  return path;
}

// A regular file without any write permission was made read-only on purpose
// (even root, who could write it, keeps it), and one this process may not
// write is no less read-only for it.
bool IsReadOnly(const std::string& target, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0;
}

// A name in the target's folder that no other writer (thread or process)
// picks. It does not grow with the target's name, so a long name still fits.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  return FolderOf(target) +
         TemporaryFileName(static_cast<uint64_t>(::getpid()), salt, counter.fetch_add(1));
}

// A writer killed mid-write leaves its temporary file, a whole copy, behind;
// the next write into the folder removes every such file whose process is
// gone. This process's own and those of live processes stay (they may be
// writing them now), and a process id beyond pid_t names no process of ours.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderOf(target);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const auto self = static_cast<uint64_t>(::getpid());
  while (const dirent* entry = ::readdir(dir)) {
    const uint64_t writer = TemporaryFileWriter(entry->d_name);
    if (writer == 0 || writer == self ||
        writer > static_cast<uint64_t>(std::numeric_limits<pid_t>::max())) {
      continue;
    }
    if (::kill(static_cast<pid_t>(writer), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Creates the temporary file exclusively, retrying on the unlikely clash.
int CreateTemporary(const std::string& target, std::string& tempPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = TemporaryName(target);
    int fd = Calls().Open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The folder refuses new files (its permissions, or a read-only mount), while
// the file in it may still take a write.
bool FolderRefusesNewFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// The replacement takes the old file's owner and group where this process may
// give them (root may; others may keep at least a group they belong to), and
// then its mode, set last since a change of owner clears the set-id bits.
void KeepOwnerAndModeOf(const struct stat& old, int fd) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
      ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Not possible: the replacement belongs to this process's user.
  }
  ::fchmod(fd, old.st_mode & 07777);
}

// Makes the rename itself durable; a folder that cannot be synced is no error.
void SyncFolderOf(const std::string& nativePath) {
  const std::string folder = FolderOf(nativePath);
  const char* name = folder.empty() ? "." : folder.c_str();
  FileDescriptor fd(Calls().Open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (fd.Get() >= 0) Calls().Fsync(fd.Get());
}

// Writes, flushes and closes fd; 0 or the error of the first step that failed.
int WriteAndClose(FileDescriptor& fd, std::string_view bytes) {
  int error = 0;
  if (!WriteAll(fd.Get(), bytes) || Calls().Fsync(fd.Get()) != 0) error = errno;
  if (!fd.Close() && error == 0) error = errno;
  return error;
}

// The safe write: a complete, flushed temporary file renamed over the target.
void ReplaceFile(const std::string& target, const struct stat* old, int tempFd,
                 const std::string& tempPath, std::string_view bytes) {
  FileDescriptor fd(tempFd);
  if (old != nullptr) KeepOwnerAndModeOf(*old, fd.Get());
  int error = WriteAndClose(fd, bytes);
  if (error == 0 && Calls().Rename(tempPath.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(tempPath.c_str());
    Fail("cannot write", target, error);
  }
  SyncFolderOf(target);
}

bool WriteAt(int fd, size_t offset, std::string_view bytes) {
  const auto at = static_cast<off_t>(offset);
  return ::lseek(fd, at, SEEK_SET) == at && WriteAll(fd, bytes);
}

// Reads size bytes from the start of fd into bytes (fewer at the file's end).
bool ReadStart(int fd, size_t size, std::string& bytes) {
  bytes.resize(size);
  size_t done = 0;
  if (::lseek(fd, 0, SEEK_SET) != 0) return false;
  while (done < size) {
    const ssize_t n = Calls().Read(fd, bytes.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return true;
}

// The fallback when no temporary file can be made beside the target: the
// existing file is rewritten where it is. What lies past its old end is
// written first, so that a full disk refuses the write before any old byte
// changes; the old content is kept in memory and put back, with the old
// length, when a later step fails. Owner and mode stay, being the file's own.
void WriteInPlace(const std::string& target, std::string_view bytes) {
  FileDescriptor fd(Calls().Open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC, 0));
  if (fd.Get() < 0) Fail("cannot open", target, errno);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) Fail("cannot write", target, errno);
  const auto oldSize = static_cast<size_t>(st.st_size);
  std::string kept;
  if (!ReadStart(fd.Get(), oldSize, kept)) Fail("cannot read", target, errno);
  const auto putBack = [&](int error) {
    WriteAt(fd.Get(), 0, kept);
    Calls().Ftruncate(fd.Get(), static_cast<off_t>(oldSize));
    Calls().Fsync(fd.Get());
    Fail("cannot write", target, error);
  };
  if (bytes.size() > oldSize && !WriteAt(fd.Get(), oldSize, bytes.substr(oldSize))) {
    putBack(errno);
  }
  if (!WriteAt(fd.Get(), 0, bytes.substr(0, oldSize)) ||
      Calls().Ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0 ||
      Calls().Fsync(fd.Get()) != 0) {
    putBack(errno);
  }
  // Flushed: what a failing close might still report is already on disk.
  fd.Close();
}

}  // namespace

const TFileCalls& DefaultFileCalls() { return kSystemCalls; }

TStringList ReadLines(const std::u16string& path, size_t maxLines) {
  const std::string* overlaid = OverlaidText(path);
  TStringList lines = SplitLines(overlaid ? *overlaid : ReadHead(ToNativePath(path), maxLines));
  if (lines.size() > maxLines) lines.resize(maxLines);
  return lines;
}

void WriteLines(const std::u16string& path, const TStringList& lines) {
  const std::string target = ResolveLinks(ToNativePath(path));
  const std::string bytes = JoinLines(lines);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno == ELOOP) Fail("cannot write through", target, ELOOP);
  if (exists && !S_ISREG(old.st_mode)) {
    throw kiv::EFileError("cannot write " + target + ": not a regular file");
  }
  if (exists && IsReadOnly(target, old)) Fail("cannot write read-only", target, EACCES);
  RemoveStaleTemporaries(target);
  std::string tempPath;
  const int tempFd = CreateTemporary(target, tempPath);
  if (tempFd >= 0) return ReplaceFile(target, exists ? &old : nullptr, tempFd, tempPath, bytes);
  const int error = errno;
  if (exists && FolderRefusesNewFiles(error)) {
    return WriteInPlace(target, bytes);
  }
  Fail("cannot create a file beside", target, error);
}

}  // namespace kiv::platform
