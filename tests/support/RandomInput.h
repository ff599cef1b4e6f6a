// Hostile random input for the robustness tests: a seeded generator of byte
// and UTF-16 texts, and the two settings that scale a run.
//
// Every run is reproducible from its seed. A normal run is short enough for
// CI; a crash hunt multiplies it with KIV_ROBUSTNESS_ROUNDS (a positive
// integer, default 1) and moves to fresh inputs with KIV_ROBUSTNESS_SEED
// (default 0), so a failure found locally is replayed by setting both again.
// Header-only, so each test program uses it without linking another.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace kiv::test {

inline uint32_t EnvNumber(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
}

// How many times the default number of inputs a run throws (at least 1).
inline int RobustnessRounds() {
  const uint32_t rounds = EnvNumber("KIV_ROBUSTNESS_ROUNDS", 1);
  return rounds == 0 ? 1 : static_cast<int>(rounds);
}

// The seed of round i of a run.
inline uint32_t RoundSeed(int round) {
  return EnvNumber("KIV_ROBUSTNESS_SEED", 0) * 1'000'003u + static_cast<uint32_t>(round);
}

class TRandomInput {
 public:
  explicit TRandomInput(uint32_t seed) : FRng(seed) {}

  // Uniform in [0, n); n > 0.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRng); }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRng); }
  bool Chance(int percent) { return Below(100) < percent; }

  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(static_cast<int>(items.size()))];
  }
  template <class T>
  T Pick(std::initializer_list<T> items) {
    return items.begin()[Below(static_cast<int>(items.size()))];
  }

  // Any bytes, NUL and line breaks included.
  std::string Bytes(int maxLength) {
    std::string out(Below(maxLength + 1), '\0');
    for (char& c : out) c = static_cast<char>(Below(256));
    return out;
  }

  // Any UTF-16 units, lone surrogates and NUL included.
  std::u16string Units(int maxLength) {
    std::u16string out(Below(maxLength + 1), u'\0');
    for (char16_t& c : out) c = static_cast<char16_t>(Below(0x10000));
    return out;
  }

  // Code page 932 bytes biased towards what breaks decoders: lone lead bytes
  // (also at the very end), invalid trail bytes, half-width katakana, NUL,
  // CR and LF, commas and quotes.
  std::string Cp932(int maxLength) {
    static const std::vector<std::string> kPieces = {
        "\x82\xa0", "\x88\x9f", "\x81\x40", "\x82",     "\x81",     "\x9f",
        "\xe0",     "\xfc",     "\xef",     "\x82\x0a", "\x81\x2c", "\xb1",
        "\xdf",     "\x80",     "\xa0",     "\xfd",     "\xff",     std::string(1, '\0'),
        "\r",       "\n",       "\r\n",     ",",        "\"",       " ",
        "a",        "Z",        "{",        "}",        "|",        "#",
        "\\",       "\x5c\x5c"};
    std::string out;
    for (int n = Below(maxLength + 1); n > 0; --n)
      out += Chance(80) ? Pick(kPieces) : std::string(1, static_cast<char>(Below(256)));
    return out;
  }

  uint32_t Next() { return static_cast<uint32_t>(FRng()); }

 private:
  std::mt19937 FRng;
};

// Non-printable units as \uXXXX, for readable failure messages whatever the
// text holds.
inline std::string Escaped(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out;
}

inline std::string Escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out;
}

}  // namespace kiv::test
