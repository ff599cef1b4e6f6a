// Text files through the wide-character API.
//
// A file is read with others allowed to read it too but not to write it, so
// a file that a program still holds open for writing (an entrusted program's
// result file) cannot be read yet and stays as it is. The safe write replaces
// the file with MoveFileExW(MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH). A file the user made read-only is one that cannot
// be written: it is kept as it is.
// When no temporary file can be made in the folder (a folder that cannot be
// written whose file can), the file is written in place and flushed instead.
#include "platform/TextFile.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "Errors.h"
#include "platform/Path.h"
#include "platform/TemporaryFiles.h"
#include "platform/win/WinApi.h"

namespace kiv::platform {

namespace {

[[noreturn]] void Fail(const char* what, const std::u16string& path, DWORD error) {
  throw kiv::EFileError(std::string(what) + " " + ToUtf8(path) + ": error " +
                        std::to_string(error));
}

// Closes a handle on every path out of a function.
class TFileHandle {
 public:
  explicit TFileHandle(HANDLE handle) : FHandle(handle) {}
  ~TFileHandle() { Close(); }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return FHandle; }
  bool Close() {
    if (!Valid()) return true;
    HANDLE handle = FHandle;
    FHandle = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) != 0;
  }

 private:
  HANDLE FHandle;
};

// The file's bytes, up to where its first maxLines lines are whole: a line
// ends at CR, LF or CR LF, so 2 * maxLines of those bytes end at least
// maxLines lines.
std::string ReadHead(const std::u16string& path, size_t maxLines) {
  TFileHandle file(::CreateFileW(win::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) Fail("cannot open", path, ::GetLastError());
  const size_t enough = maxLines > kAllLines / 2 ? kAllLines : 2 * maxLines;
  size_t breaks = 0;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr)) {
      Fail("cannot read", path, ::GetLastError());
    }
    if (n == 0) return bytes;
    bytes.append(buffer, n);
    breaks += static_cast<size_t>(
        std::count_if(buffer, buffer + n, [](char c) { return c == '\r' || c == '\n'; }));
    if (breaks >= enough) return bytes;
  }
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &n, nullptr)) return false;
    if (n == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes.remove_prefix(n);
  }
  return true;
}

std::string JoinLines(const TStringList& lines) {
  std::string bytes;
  for (const auto& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

std::wstring FolderOf(const std::wstring& target) {
  const size_t slash = target.find_last_of(L'\\');
  return slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
}

// A name in the target's folder that no other writer (thread or process)
// picks, made exclusively.
HANDLE CreateTemporary(const std::wstring& target, std::wstring& tempPath) {
  static std::atomic<unsigned> counter{0};
  const std::wstring folder = FolderOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        TemporaryFileName(::GetCurrentProcessId(), ::GetTickCount(), counter.fetch_add(1));
    tempPath = folder + std::wstring(name.begin(), name.end());
    HANDLE file = ::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// A process that is gone: no such process, or one that has ended.
bool ProcessIsGone(DWORD pid) {
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

// A writer killed mid-write leaves its temporary file, a whole copy, behind;
// the next write into the folder removes every such file whose process is
// gone. This process's own and those of live processes stay.
void RemoveStaleTemporaries(const std::wstring& target) {
  const std::wstring folder = FolderOf(target);
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder + L".kiv-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring wide = found.cFileName;
    if (std::ranges::any_of(wide, [](wchar_t c) { return c > 0x7F; })) continue;
    const uint64_t writer = TemporaryFileWriter(std::string(wide.begin(), wide.end()));
    if (writer == 0 || writer > MAXDWORD || writer == ::GetCurrentProcessId() ||
        !ProcessIsGone(static_cast<DWORD>(writer))) {
      continue;
    }
    ::DeleteFileW((folder + wide).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

bool WriteAt(HANDLE file, size_t offset, std::string_view bytes) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && WriteAll(file, bytes);
}

// Reads size bytes from the start of the file into bytes (fewer at its end).
bool ReadStart(HANDLE file, size_t size, std::string& bytes) {
  bytes.resize(size);
  size_t done = 0;
  if (!::SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return false;
  while (done < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
    DWORD n = 0;
    if (!::ReadFile(file, bytes.data() + done, chunk, &n, nullptr)) return false;
    if (n == 0) break;
    done += n;
  }
  bytes.resize(done);
  return true;
}

bool SetLength(HANDLE file, size_t length) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(length);
  return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

// The fallback: the file itself, rewritten where it is. What lies past its
// old end is written first, so that a full disk refuses the write before any
// old byte changes; the old content is kept and put back, with the old
// length, when a later step fails. A read-only file
// cannot be opened for writing and so is kept.
void WriteInPlace(const std::u16string& path, const std::wstring& target,
                  const std::string& bytes) {
  TFileHandle file(::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) Fail("cannot write", path, ::GetLastError());
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size)) Fail("cannot write", path, ::GetLastError());
  const auto oldSize = static_cast<size_t>(size.QuadPart);
  std::string kept;
  if (!ReadStart(file.Get(), oldSize, kept)) {
    Fail("cannot read", path, ::GetLastError());
  }
  const std::string_view all(bytes);
  const auto putBack = [&](DWORD error) {
    WriteAt(file.Get(), 0, kept);
    SetLength(file.Get(), oldSize);
    ::FlushFileBuffers(file.Get());
    Fail("cannot write", path, error);
  };
  if (all.size() > oldSize && !WriteAt(file.Get(), oldSize, all.substr(oldSize))) {
    putBack(::GetLastError());
  }
  if (!WriteAt(file.Get(), 0, all.substr(0, oldSize)) || !SetLength(file.Get(), all.size()) ||
      !::FlushFileBuffers(file.Get())) {
    putBack(::GetLastError());
  }
  // Flushed: what a failing close might still report is already on disk.
  file.Close();
}

}  // namespace

TStringList ReadLines(const std::u16string& path, size_t maxLines) {
  const std::string* overlaid = OverlaidText(path);
  TStringList lines = SplitLines(overlaid ? *overlaid : ReadHead(path, maxLines));
  if (lines.size() > maxLines) lines.resize(maxLines);
  return lines;
}

void WriteLines(const std::u16string& path, const TStringList& lines) {
  const std::wstring target = win::WidePath(path);
  const std::string bytes = JoinLines(lines);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const TFileKind kind = KindOfFile(path);
  if (kind != TFileKind::Regular && kind != TFileKind::Missing) {
    throw kiv::EFileError("cannot write " + ToUtf8(path) + ": not a regular file");
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    Fail("cannot write the read-only file", path, ERROR_ACCESS_DENIED);
  }
  RemoveStaleTemporaries(target);
  std::wstring tempPath;
  TFileHandle temp(CreateTemporary(target, tempPath));
  if (!temp.Valid()) {
    if (kind == TFileKind::Missing) Fail("cannot create a file beside", path, ::GetLastError());
    WriteInPlace(path, target, bytes);
    return;
  }
  DWORD error = 0;
  if (!WriteAll(temp.Get(), bytes) || !::FlushFileBuffers(temp.Get())) error = ::GetLastError();
  if (!temp.Close() && error == 0) error = ::GetLastError();
  if (error == 0 && !::MoveFileExW(tempPath.c_str(), target.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = ::GetLastError();
  }
  if (error != 0) {
    ::DeleteFileW(tempPath.c_str());
    Fail("cannot write", path, error);
  }
}

}  // namespace kiv::platform
