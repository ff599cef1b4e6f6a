// Files as the wide-character API names them.
#include "platform/Path.h"

#include <algorithm>

#include "platform/win/WinApi.h"

namespace kiv::platform {

// Any failed lookup counts as no file, whatever the error. A device name passes here, since only
// the folder bit is tested; KindOfFile tells it apart.
bool FileExists(const std::u16string& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(win::WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

TFileKind KindOfFile(const std::u16string& path) {
  if (path.empty()) return TFileKind::Missing;
  const std::wstring wide = win::WidePath(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // The error code is read before any other system call can overwrite it. Every failure other than
  // an unresolvable link, a denied lookup included, comes back as Missing.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return ::GetLastError() == ERROR_CANT_RESOLVE_FILENAME ? TFileKind::LinkLoop
                                                           : TFileKind::Missing;
  }
  // Folders must leave here: the open below lacks FILE_FLAG_BACKUP_SEMANTICS, so it would fail on
  // one and report it as Regular.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return TFileKind::Folder;
  // A device name ("NUL", "COM1") has the attributes of a file: its handle
  // tells what it is.
  const HANDLE file =
      ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  // The attributes were readable, so the name exists even though it can't be opened.
  if (file == INVALID_HANDLE_VALUE) return TFileKind::Regular;
  const DWORD type = ::GetFileType(file);
  ::CloseHandle(file);
  if (type == FILE_TYPE_PIPE) return TFileKind::Pipe;
  return type == FILE_TYPE_DISK ? TFileKind::Regular : TFileKind::Device;
}

namespace {

// The volume and file index of an existing file: what makes two names one
// file on Windows (links and other spellings of a path included).
bool FileIdentity(const std::u16string& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Access 0 asks for metadata only, so a file others hold open can still be identified; the
  // backup flag lets folders be opened too.
  const HANDLE file = ::CreateFileW(win::WidePath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  return ok;
}

}  // namespace

bool SameFile(const std::u16string& a, const std::u16string& b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  // A path that can't be opened equals nothing, not even itself.
  return !a.empty() && !b.empty() && FileIdentity(a, first) && FileIdentity(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool DeleteFile(const std::u16string& path) {
  if (path.empty()) return false;
  return ::DeleteFileW(win::WidePath(path).c_str()) != 0;
}

std::vector<std::string> ListFileNames(const std::u16string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const std::u16string pattern =
      IncludeTrailingPathDelimiter(folder.empty() ? u"." : folder) + u"*";
  HANDLE search = ::FindFirstFileW(win::WidePath(pattern).c_str(), &found);
  // An unreadable or missing folder gives the same empty list as one without files.
  if (search == INVALID_HANDLE_VALUE) return names;
  // The first entry is already in found, so it is handled before FindNextFileW overwrites it. The
  // folder test also drops "." and "..".
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
      names.push_back(ToUtf8(name));
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  // Sorted by UTF-8 bytes, independent of locale and file system: "B.txt" (0x42) precedes "a.txt"
  // (0x61).
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kiv::platform
