// The cipher of enciphered data files and of the persistent variables file:
// a byte-wise shift over code page 932 bytes, keyed by a text (the file key).
//
// An enciphered file begins with the header line "encrypted" followed by the
// file key enciphered with the header key. The header key is a setting: the
// environment variable KIV_HEADER_KEY, read once when the library is loaded,
// or "MorvikLantern".
//
// The alphabet is the bytes 32 to 255, so an enciphered line never holds a
// line break. A byte below 32 cannot be enciphered reversibly: in cmEncrypt
// mode such a byte is written as a blank (32) first, so enciphering never
// produces a line break or a NUL. Deciphering applies the arithmetic as is.
// Without a key (or with the empty key) CryptText returns the text unchanged,
// control bytes included, and the header line is the bare "encrypted".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

enum TCryptMode : uint8_t { cmEncrypt = 0, cmDecrypt = 1 };

// The header key in force.
const std::string& HeaderKey();

class TCrypt {
 public:
  explicit TCrypt(TCryptMode Mode);

  void SetKey(const std::string& KeyText);
  std::string CryptText(const std::string& Text) const;
  // Enciphers (adding the header line) or deciphers (dropping the first line)
  // the list in place; an empty list is left alone.
  void CryptList(std::vector<std::string>& List);

  static bool IsEncryptedList(const std::vector<std::string>& List);
  static std::string ReadFileKey(const std::vector<std::string>& List);

 private:
  TCryptMode FMode;
  std::vector<uint8_t> FShifts;
  std::string FKeyText;
  int32_t FKeyLength = 0;
};

}  // namespace kiv
