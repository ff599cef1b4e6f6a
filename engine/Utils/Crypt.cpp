#include "Utils/Crypt.h"

#include <cstdlib>

namespace kiv {

namespace {

constexpr char HeaderMarker[] = "encrypted";
constexpr size_t HeaderMarkerLength = sizeof HeaderMarker - 1;
constexpr int AlphabetFirst = 32;
constexpr int AlphabetSize = 224;  // bytes 32 .. 255
constexpr int ShiftCount = 20;

uint8_t ShiftByte(TCryptMode mode, uint8_t value, uint8_t shift) {
  int r;
  if (mode == cmEncrypt) {
    // A control byte would not come back (and could become a line break), so
    // it is enciphered as a blank.
    if (value < AlphabetFirst) value = ' ';
    r = value + shift;
    if (r > 255) r -= AlphabetSize;
  } else {
    r = value - shift;
    if (r < AlphabetFirst) r += AlphabetSize;
  }
  return static_cast<uint8_t>(r);
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Read once, when the library is loaded. An object of static storage made at
// load time is destroyed after everything the library makes later, so the
// characters released at exit can still write their variables files.
const std::string gHeaderKey = [] {
  const char* setting = std::getenv("KIV_HEADER_KEY");
  return std::string(setting && *setting ? setting : "MorvikLantern");
}();

}  // namespace

const std::string& HeaderKey() { return gHeaderKey; }

TCrypt::TCrypt(TCryptMode Mode) : FMode(Mode) {}

void TCrypt::SetKey(const std::string& KeyText) {
  FKeyText = KeyText;
  FKeyLength = static_cast<int32_t>(KeyText.size());
  FShifts.clear();
  for (unsigned char c : KeyText) FShifts.push_back(static_cast<uint8_t>(c % ShiftCount));
}

std::string TCrypt::CryptText(const std::string& Text) const {
  if (FKeyLength == 0) return Text;
  std::string result(Text.size(), '\0');
  for (size_t i = 0; i < Text.size(); ++i) {
    const uint8_t shift = FShifts[i % FShifts.size()];
    result[i] = static_cast<char>(ShiftByte(FMode, static_cast<uint8_t>(Text[i]), shift));
  }
  return result;
}

void TCrypt::CryptList(std::vector<std::string>& List) {
  if (List.empty()) return;
  if (FMode == cmDecrypt) {
    List.erase(List.begin());
    for (auto& line : List) line = CryptText(line);
    return;
  }
  for (auto& line : List) line = CryptText(line);
  const std::string fileKey = FKeyText;
  SetKey(HeaderKey());
  List.insert(List.begin(), HeaderMarker + CryptText(fileKey));
  SetKey(fileKey);
}

bool TCrypt::IsEncryptedList(const std::vector<std::string>& List) {
  if (List.empty() || List.front().size() < HeaderMarkerLength) return false;
  for (size_t i = 0; i < HeaderMarkerLength; ++i) {
    if (AsciiLower(List.front()[i]) != HeaderMarker[i]) return false;
  }
  return true;
}

std::string TCrypt::ReadFileKey(const std::vector<std::string>& List) {
  if (!IsEncryptedList(List)) return std::string();
  TCrypt header(cmDecrypt);
  header.SetKey(HeaderKey());
  return header.CryptText(List.front().substr(HeaderMarkerLength));
}

}  // namespace kiv
