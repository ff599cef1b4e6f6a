// The engine's code page 932 conversion against Windows' own: every single
// byte, every lead byte with every second byte, and every UTF-16 unit must
// give the same result from the engine (platform/CodePage.h) as from
// MultiByteToWideChar and WideCharToMultiByte with code page 932.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/CodePage.h"

namespace {

// These count groups, not single comparisons: each TGroup adds one when it is destroyed.
int gPassed = 0;
int gFailed = 0;

// With flags 0 the system substitutes for invalid bytes instead of failing, so malformed sequences
// can be compared too. A return of 0 becomes empty text.
std::u16string SystemDecode(const std::string& bytes) {
  wchar_t out[16];
  const int n = MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), out, 16);
  return std::u16string(out, out + (n > 0 ? n : 0));
}

std::string SystemEncode(const std::u16string& text) {
  std::wstring wide(text.begin(), text.end());
  char out[16];
  // The length is passed explicitly, so no NUL is written. The longest text below, eight
  // double-byte characters, fills the 16 bytes exactly; a longer one would make the call return 0
  // and the result empty.
  const int n = WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), out, 16,
                                    nullptr, nullptr);
  return std::string(out, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char part[4];
  // Reading the bytes as unsigned keeps 0x80 and above at two digits; a negative char would be
  // widened to eight and cut short by part.
  for (unsigned char b : bytes) {
    std::snprintf(part, sizeof part, "%02X ", b);
    out += part;
  }
  return out;
}

std::string Hex(const std::u16string& text) {
  std::string out;
  char part[8];
  for (char16_t u : text) {
    std::snprintf(part, sizeof part, "%04X ", static_cast<unsigned>(u));
    out += part;
  }
  return out;
}

// One group of cases; the first few differences are shown.
class TGroup {
 public:
  explicit TGroup(const char* name) : FName(name) {}
  // The total is printed when the group goes out of scope, so the inner braces in the functions
  // below put each summary before the next group starts.
  ~TGroup() {
    std::printf("%-40s %6d same, %d different\n", FName, FSame, FDifferent);
    (FDifferent == 0 ? gPassed : gFailed) += 1;
  }
  template <typename T>
  void Check(const std::string& input, const T& engine, const T& system) {
    if (engine == system) {
      ++FSame;
      return;
    }
    if (++FDifferent <= 10) {
      std::printf("  %s: %s-> engine %s, Windows %s\n", FName, input.c_str(), Hex(engine).c_str(),
                  Hex(system).c_str());
    }
  }

 private:
  const char* FName;
  int FSame = 0;
  int FDifferent = 0;
};

void CompareDecoding() {
  {
    TGroup group("single bytes to UTF-16");
    for (int b = 0; b < 256; ++b) {
      const std::string bytes(1, static_cast<char>(b));
      group.Check(Hex(bytes), kiv::platform::AnsiToUnicode(bytes), SystemDecode(bytes));
    }
  }
  TGroup group("two bytes to UTF-16");
  // The range also takes in bytes that are not lead bytes, so a pair may decode to two characters.
  // That makes 128 * 256 = 32768 cases.
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      group.Check(Hex(bytes), kiv::platform::AnsiToUnicode(bytes), SystemDecode(bytes));
    }
  }
}

void CompareEncoding() {
  {
    TGroup group("UTF-16 units to code page 932");
    for (int unit = 0; unit < 0x10000; ++unit) {
      const std::u16string text(1, static_cast<char16_t>(unit));
      group.Check(Hex(text), kiv::platform::UnicodeToAnsi(text), SystemEncode(text));
    }
  }
  TGroup group("texts to code page 932 and back");
  // Single units cannot show how neighbours interact; U+1F600, for one, is a surrogate pair.
  const std::u16string texts[] = {u"こんにちは、世界", u"\U0001F600", u"a\u00E9\u2170\uFFE2b",
                                  u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3\uE000\uE757"};
  for (const std::u16string& text : texts) {
    const std::string engine = kiv::platform::UnicodeToAnsi(text);
    group.Check(Hex(text), engine, SystemEncode(text));
    // The way back starts from the engine's bytes, so it is compared even where encoding lost a
    // character.
    group.Check(Hex(engine), kiv::platform::AnsiToUnicode(engine), SystemDecode(engine));
  }
}

}  // namespace

int main() {
  CompareDecoding();
  CompareEncoding();
  std::printf("%d passed, %d failed\n", gPassed, gFailed);
  return gFailed == 0 ? 0 : 1;
}
