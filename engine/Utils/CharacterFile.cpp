/*
 * Loads alternating key and value lines into two parallel vectors and answers lookups by a linear
 * scan over the lower-cased keys, lower-casing the wanted key the same way first. The constructor
 * fills both vectors before it asks ReadValue for the folder, because the prefix that ExpandPath
 * puts before names is built from that lookup.
 */
#include "Utils/CharacterFile.h"

#include "Utils/TextUtils.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/TextFile.h"

namespace kiv {

TCharacterFile::TCharacterFile(const std::u16string& FileName) {
  if (!platform::FileExists(FileName)) return;
  const platform::TStringList lines = platform::ReadLines(FileName);
  // Testing i + 1 keeps lines[i + 1] in range: with five lines, i takes 0 and 2, and the fifth
  // line is dropped.
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    FKeys.push_back(LowerCaseAscii(platform::AnsiToUnicode(lines[i])));
    FValues.push_back(platform::AnsiToUnicode(lines[i + 1]));
  }
  FDataFolder = platform::IncludeTrailingPathDelimiter(platform::ExtractFilePath(FileName) +
                                                       ReadValue(u"folder"));
}

std::u16string TCharacterFile::ReadValue(const std::u16string& Key) const {
  const std::u16string key = LowerCaseAscii(Key);
  for (size_t i = 0; i < FKeys.size(); ++i) {
    if (FKeys[i] == key) return FValues[i];
  }
  return std::u16string();
}

int32_t TCharacterFile::LineOf(const std::u16string& Key) const {
  const std::u16string key = LowerCaseAscii(Key);
  for (size_t i = 0; i < FKeys.size(); ++i) {
    if (FKeys[i] == key) return static_cast<int32_t>(2 * i + 1);
  }
  return 0;
}

std::u16string TCharacterFile::ExpandPath(const std::u16string& FileName) const {
  return FDataFolder + FileName;
}

bool IsCharacterFile(const std::u16string& FileName) {
  if (!platform::FileExists(FileName)) return false;
  const TCharacterFile file(FileName);
  return !file.ReadValue(u"name").empty() || !file.ReadValue(u"folder").empty();
}

}  // namespace kiv
