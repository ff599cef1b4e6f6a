// Keeps a character's variables file as it was: its bytes are read when the
// guard is made and put back when it goes (or the file is removed again when
// there was none), for commands that load a character only to look at it or
// to replay a conversation. Where the path names no regular file (a pipe, a
// device, a loop of links) the character keeps no variables there, and the
// guard neither reads it (a pipe would wait for a writer) nor touches it.
#pragma once

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "Utils/CharacterFile.h"
#include "platform/Path.h"

namespace kiv::analysis {

// Where the character of CharacterFile keeps its variables file, as engine
// text and in the file system's spelling.
inline std::u16string VariablesFileOf(const std::u16string& CharacterFile) {
  const kiv::TCharacterFile file(CharacterFile);
  return file.ExpandPath(
      kiv::platform::ChangeFileExt(kiv::platform::ExtractFileName(CharacterFile), u".tvs"));
}
inline std::string VariablesFilePath(const std::u16string& CharacterFile) {
  return kiv::platform::ToNativePath(VariablesFileOf(CharacterFile));
}

class TVariablesFileGuard {
 public:
  explicit TVariablesFileGuard(const std::u16string& CharacterFile)
      : FPath(VariablesFilePath(CharacterFile)) {
    const kiv::platform::TFileKind kind = kiv::platform::KindOfFile(VariablesFileOf(CharacterFile));
    FLeave = kind != kiv::platform::TFileKind::Regular && kind != kiv::platform::TFileKind::Missing;
    if (FLeave) return;
    std::ifstream in(FPath, std::ios::binary);
    if (in) FBytes.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ~TVariablesFileGuard() {
    if (FLeave) return;
    if (FBytes) {
      std::ofstream out(FPath, std::ios::binary | std::ios::trunc);
      out << *FBytes;
    } else {
      std::remove(FPath.c_str());
    }
  }
  TVariablesFileGuard(const TVariablesFileGuard&) = delete;
  TVariablesFileGuard& operator=(const TVariablesFileGuard&) = delete;

 private:
  std::string FPath;
  bool FLeave = false;
  std::optional<std::string> FBytes;
};

}  // namespace kiv::analysis
