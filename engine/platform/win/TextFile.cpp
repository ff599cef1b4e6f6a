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

std::string ReadAll(const std::u16string& path) {
  TFileHandle file(::CreateFileW(win::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) Fail("cannot open", path, ::GetLastError());
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr)) {
      Fail("cannot read", path, ::GetLastError());
    }
    if (n == 0) return bytes;
    bytes.append(buffer, n);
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

// A name in the target's folder that no other writer (thread or process)
// picks, made exclusively.
HANDLE CreateTemporary(const std::wstring& target, std::wstring& tempPath) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = target.find_last_of(L'\\');
  const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + L".kiv-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(counter.fetch_add(1)) +
               L".tmp";
    HANDLE file = ::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// The fallback: the file itself, rewritten and flushed. A read-only file
// cannot be opened for writing and so is kept.
void WriteInPlace(const std::u16string& path, const std::wstring& target,
                  const std::string& bytes) {
  TFileHandle file(::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) Fail("cannot write", path, ::GetLastError());
  if (!WriteAll(file.Get(), bytes) || !::SetEndOfFile(file.Get()) ||
      !::FlushFileBuffers(file.Get())) {
    Fail("cannot write", path, ::GetLastError());
  }
  if (!file.Close()) Fail("cannot write", path, ::GetLastError());
}

}  // namespace

TStringList ReadLines(const std::u16string& path) {
  if (const std::string* text = OverlaidText(path)) return SplitLines(*text);
  return SplitLines(ReadAll(path));
}

void WriteLines(const std::u16string& path, const TStringList& lines) {
  const std::wstring target = win::WidePath(path);
  const std::string bytes = JoinLines(lines);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    Fail("cannot write the read-only file", path, ERROR_ACCESS_DENIED);
  }
  std::wstring tempPath;
  TFileHandle temp(CreateTemporary(target, tempPath));
  if (!temp.Valid()) {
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
