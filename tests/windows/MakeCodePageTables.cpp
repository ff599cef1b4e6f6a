// Writes engine/platform/CodePage932Tables.inc from the system's own code
// page 932 conversion (MultiByteToWideChar and WideCharToMultiByte), so that
// the engine converts exactly as a Windows host does. Run it on Windows (or
// under wine) when the tables must be made again:
//   MakeCodePageTables.exe > engine/platform/CodePage932Tables.inc
// It checks, and fails on, every assumption the engine's converter makes
// about the shape of the code page (which bytes lead, which bytes trail).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kCodePage = 932;
constexpr wchar_t kReplacement = 0x30FB;

bool IsLeadByte(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::wstring Decode(const std::string& bytes) {
  wchar_t out[8] = {};
  int n = MultiByteToWideChar(kCodePage, 0, bytes.data(), static_cast<int>(bytes.size()), out, 8);
  return std::wstring(out, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string Encode(wchar_t unit) {
  char out[8] = {};
  int n = WideCharToMultiByte(kCodePage, 0, &unit, 1, out, 8, nullptr, nullptr);
  return std::string(out, n > 0 ? static_cast<size_t>(n) : 0);
}

[[noreturn]] void Fail(const char* what, int code) {
  std::fprintf(stderr, "unexpected: %s at 0x%X\n", what, code);
  std::exit(1);
}

}  // namespace

int main() {
  // What each code decodes to, and the lowest code of each unit.
  std::vector<int> lowest(0x10000, -1);
  std::printf(
      "// Code page 932 as Windows converts it. Made by\n"
      "// tests/windows/MakeCodePageTables.cpp from MultiByteToWideChar and\n"
      "// WideCharToMultiByte; do not edit by hand.\n\n"
      "// The unit of each byte that is not a lead byte (0 for the lead bytes).\n"
      "constexpr char16_t kSingleByte[256] = {");
  for (int b = 0; b < 256; ++b) {
    std::wstring u = Decode(std::string(1, static_cast<char>(b)));
    if (u.size() != 1) Fail("a single byte gives not one unit", b);
    if (IsLeadByte(b) != (u[0] == kReplacement)) Fail("lead byte set", b);
    wchar_t unit = IsLeadByte(b) ? 0 : u[0];
    if (!IsLeadByte(b) && lowest[unit] < 0) lowest[unit] = b;
    std::printf("%s0x%04X,", b % 12 == 0 ? "\n    " : " ", static_cast<unsigned>(unit));
  }
  std::printf(
      "\n};\n\n"
      "// The unit of each two-byte code, [lead][trail - 0x40] for the leads\n"
      "// 0x81-0x9F and 0xE0-0xFC and the trails 0x40-0xFC; 0 where the code is\n"
      "// unassigned. Every other trail byte but NUL also makes an unassigned code.\n"
      "constexpr char16_t kDoubleByte[60][189] = {");
  for (int lead = 0; lead < 256; ++lead) {
    if (!IsLeadByte(lead)) continue;
    std::printf("\n    {  // 0x%02X", lead);
    for (int trail = 1; trail < 256; ++trail) {
      const int code = lead << 8 | trail;
      std::wstring u = Decode(std::string{static_cast<char>(lead), static_cast<char>(trail)});
      if (u.size() != 1) Fail("a two-byte code gives not one unit", code);
      const bool inRange = trail >= 0x40 && trail <= 0xFC;
      if (!inRange) {
        if (u[0] != kReplacement) Fail("a code outside the trail range is assigned", code);
        continue;
      }
      // The replacement is a character of its own only at 0x8145.
      wchar_t unit = u[0] == kReplacement && code != 0x8145 ? 0 : u[0];
      if (unit != 0 && lowest[unit] < 0) lowest[unit] = code;
      std::printf("%s0x%04X,", (trail - 0x40) % 12 == 0 ? "\n        " : " ",
                  static_cast<unsigned>(unit));
    }
    std::printf("\n    },");
  }
  std::printf(
      "\n};\n\n"
      "// Units that WideCharToMultiByte does not give the lowest code that\n"
      "// decodes to them: one of several duplicates, a best-fit code for a unit\n"
      "// that no code decodes to, or no code at all (0).\n"
      "struct TEncodeException {\n  char16_t Unit;\n  uint16_t Code;\n};\n"
      "constexpr TEncodeException kEncodeExceptions[] = {");
  int count = 0;
  for (int unit = 1; unit < 0x10000; ++unit) {
    std::string bytes = Encode(static_cast<wchar_t>(unit));
    int code = -1;
    if (bytes.size() == 1) {
      code = static_cast<unsigned char>(bytes[0]);
    } else if (bytes.size() == 2) {
      code = static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
    } else {
      Fail("an encoding of neither one nor two bytes", unit);
    }
    // "?" for a unit that is not "?" itself is the default: no code.
    if (code == '?' && unit != '?') code = 0;
    const int expected = lowest[unit] < 0 ? 0 : lowest[unit];
    if (code == expected) continue;
    std::printf("%s{0x%04X, 0x%04X},", count % 5 == 0 ? "\n    " : " ", static_cast<unsigned>(unit),
                static_cast<unsigned>(code));
    ++count;
  }
  std::printf("\n};\n");
  return 0;
}
