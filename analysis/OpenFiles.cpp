// Unsaved text in place of files; see OpenFiles.h.
#include "OpenFiles.h"

#include <filesystem>

#include "platform/Path.h"

namespace kiv::analysis {

std::string ComparablePath(const std::u16string& Path) {
  // Text only: lexically_normal never touches the file system.
  return std::filesystem::path(kiv::platform::ToNativePath(Path)).lexically_normal().string();
}

void TOpenFiles::Set(const std::u16string& Path, std::string Bytes) {
  FFiles[ComparablePath(Path)] = std::move(Bytes);
}

void TOpenFiles::Remove(const std::u16string& Path) { FFiles.erase(ComparablePath(Path)); }

const std::string* TOpenFiles::Find(const std::u16string& Path) const {
  if (FFiles.empty()) return nullptr;
  const auto found = FFiles.find(ComparablePath(Path));
  return found == FFiles.end() ? nullptr : &found->second;
}

}  // namespace kiv::analysis
