#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "Errors.h"
#include "platform/FileCalls.h"
#include "platform/Path.h"

namespace kiv::platform {

namespace {

int SystemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

constexpr TFileCalls kSystemCalls = {SystemOpen, ::read, ::write, ::fsync, ::close, ::rename};
TFileCalls gCalls = kSystemCalls;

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
    return gCalls.Close(fd) == 0;
  }

 private:
  int FFd;
};

std::string ReadAll(const std::string& nativePath) {
  FileDescriptor fd(gCalls.Open(nativePath.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (fd.Get() < 0) Fail("cannot open", nativePath, errno);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = gCalls.Read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot read", nativePath, errno);
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = gCalls.Write(fd, bytes.data(), bytes.size());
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

// A name in the target's folder that no other writer (thread or process)
// picks. It does not grow with the target's name, so a long name still fits.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  return FolderOf(target) + ".kiv-" + std::to_string(::getpid()) + "-" + std::to_string(salt) +
         "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

// Creates the temporary file exclusively, retrying on the unlikely clash.
int CreateTemporary(const std::string& target, std::string& tempPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = TemporaryName(target);
    int fd = gCalls.Open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A replaced file keeps its permissions; a new one gets the usual default.
void KeepModeOf(const std::string& target, int fd) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
}

// Makes the rename itself durable; a folder that cannot be synced is no error.
void SyncFolderOf(const std::string& nativePath) {
  const std::string folder = FolderOf(nativePath);
  const char* name = folder.empty() ? "." : folder.c_str();
  FileDescriptor fd(gCalls.Open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (fd.Get() >= 0) gCalls.Fsync(fd.Get());
}

}  // namespace

TFileCalls& FileCallsForTesting() { return gCalls; }
const TFileCalls& DefaultFileCalls() { return kSystemCalls; }

TStringList SplitLines(std::string_view bytes) {
  size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  TStringList lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

TStringList ReadLines(const std::u16string& path) {
  return SplitLines(ReadAll(ToNativePath(path)));
}

void WriteLines(const std::u16string& path, const TStringList& lines) {
  const std::string target = ToNativePath(path);
  const std::string bytes = JoinLines(lines);
  std::string tempPath;
  FileDescriptor fd(CreateTemporary(target, tempPath));
  if (fd.Get() < 0) Fail("cannot create a file beside", target, errno);
  KeepModeOf(target, fd.Get());
  int error = 0;
  if (!WriteAll(fd.Get(), bytes) || gCalls.Fsync(fd.Get()) != 0) error = errno;
  if (!fd.Close() && error == 0) error = errno;
  if (error == 0 && gCalls.Rename(tempPath.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(tempPath.c_str());
    Fail("cannot write", target, error);
  }
  SyncFolderOf(target);
}

}  // namespace kiv::platform
