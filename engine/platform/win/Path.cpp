// Files as the wide-character API names them.
#include "platform/Path.h"

#include "platform/win/WinApi.h"

namespace kiv::platform {

bool FileExists(const std::u16string& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(win::WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DeleteFile(const std::u16string& path) {
  if (path.empty()) return false;
  return ::DeleteFileW(win::WidePath(path).c_str()) != 0;
}

}  // namespace kiv::platform
