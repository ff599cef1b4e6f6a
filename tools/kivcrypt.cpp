// kivcrypt: enciphers or deciphers a knowledge data file, for character
// authors.
//
//   kivcrypt encrypt KEY IN OUT   writes IN enciphered with the file key KEY
//   kivcrypt decrypt IN OUT       writes IN deciphered (the key comes from
//                                 its header line); a plain file is copied
//
// Files are code page 932 lines; the output ends every line with CR LF. The
// header key is the engine's (environment variable KIV_HEADER_KEY, or its
// default), so the engine reads what this tool writes on the same setting.
// KEY is taken as code page 932 bytes as given on the command line. A byte
// below 32 inside a line cannot be enciphered and is written as a blank.
#include <cstdio>
#include <exception>
#include <string>

#include "Utils/Crypt.h"
#include "platform/CodePage.h"
#include "platform/TextFile.h"

namespace {

using kiv::platform::TStringList;

// A command-line path (UTF-8) as engine text; the file layer turns it back
// into UTF-8 when it touches the file.
std::u16string PathOf(const std::string& utf8) {
  std::u16string path;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += extra + 1;
    if (cp >= 0x10000) {
      path += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      path += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      path += static_cast<char16_t>(cp);
    }
  }
  return path;
}

int Usage() {
  std::fprintf(stderr,
               "usage: kivcrypt encrypt KEY IN OUT\n"
               "       kivcrypt decrypt IN OUT\n");
  return 2;
}

int Encrypt(const std::string& key, const char* in, const char* out) {
  TStringList lines = kiv::platform::ReadLines(PathOf(in));
  kiv::TCrypt crypt(kiv::cmEncrypt);
  crypt.SetKey(key);
  crypt.CryptList(lines);
  kiv::platform::WriteLines(PathOf(out), lines);
  return 0;
}

int Decrypt(const char* in, const char* out) {
  TStringList lines = kiv::platform::ReadLines(PathOf(in));
  if (kiv::TCrypt::IsEncryptedList(lines)) {
    kiv::TCrypt crypt(kiv::cmDecrypt);
    crypt.SetKey(kiv::TCrypt::ReadFileKey(lines));
    crypt.CryptList(lines);
  }
  kiv::platform::WriteLines(PathOf(out), lines);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "encrypt" && argc == 5) return Encrypt(argv[2], argv[3], argv[4]);
    if (mode == "decrypt" && argc == 4) return Decrypt(argv[2], argv[3]);
    return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kivcrypt: %s\n", e.what());
    return 1;
  }
}
