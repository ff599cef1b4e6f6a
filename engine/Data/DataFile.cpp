// Reading one knowledge data file; see DataFile.h.
#include "Data/DataFile.h"

#include "Utils/Crypt.h"
#include "Utils/TextUtils.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/TextFile.h"

namespace kiv {

std::optional<std::vector<std::u16string>> ReadDataFile(const std::u16string& FileName) {
  if (!platform::FileExists(FileName)) return std::nullopt;
  platform::TStringList lines = platform::ReadLines(FileName);
  if (TCrypt::IsEncryptedList(lines)) {
    TCrypt crypt(cmDecrypt);
    crypt.SetKey(TCrypt::ReadFileKey(lines));
    crypt.CryptList(lines);
  }
  std::vector<std::u16string> result;
  result.reserve(lines.size());
  for (const std::string& line : lines) result.push_back(platform::AnsiToUnicode(line));
  return result;
}

std::u16string PrepareField(std::u16string_view Field) {
  return ExpandDigitWildcard(NormalizeText(Field));
}

}  // namespace kiv
