// Keeps a character's variables file as it was: its bytes are read when the
// guard is made and put back when it goes (or the file is removed again when
// there was none), for commands that load a character only to look at it or
// to replay a conversation.
#pragma once

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "Utils/CharacterFile.h"
#include "platform/Path.h"

namespace kiv::analysis {

// Where the character of CharacterFile keeps its variables file, in the
// file system's spelling.
inline std::string VariablesFilePath(const std::u16string& CharacterFile) {
  const kiv::TCharacterFile file(CharacterFile);
  return kiv::platform::ToNativePath(file.ExpandPath(
      kiv::platform::ChangeFileExt(kiv::platform::ExtractFileName(CharacterFile), u".tvs")));
}

class TVariablesFileGuard {
 public:
  explicit TVariablesFileGuard(const std::u16string& CharacterFile)
      : FPath(VariablesFilePath(CharacterFile)) {
    std::ifstream in(FPath, std::ios::binary);
    if (in) FBytes.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ~TVariablesFileGuard() {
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
  std::optional<std::string> FBytes;
};

}  // namespace kiv::analysis
