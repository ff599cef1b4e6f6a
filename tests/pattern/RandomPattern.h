// Random small patterns over the letters a, b and c, written both in the
// engine's pattern dialect and in std::regex's ECMAScript syntax, for tests
// that compare the matcher with a reference or check a property on many
// patterns. Deterministic for a given seed.
#pragma once

#include <cstdio>
#include <random>
#include <string>

namespace kiv::test {

struct TRandomPattern {
  std::string Ours;
  std::string Ecma;
};

class TPatternGenerator {
 public:
  explicit TPatternGenerator(uint32_t seed) : FRandom(seed) {}

  // maxDepth bounds the nesting; larger values give longer patterns.
  TRandomPattern Next(int maxDepth = 3) { return Alternation(maxDepth); }

  std::string Text(size_t maxLength) {
    std::string s(Pick(maxLength + 1), 'a');
    for (char& c : s) c = static_cast<char>('a' + Pick(3));
    return s;
  }

 private:
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(FRandom); }

  TRandomPattern Alternation(int depth) {
    TRandomPattern p = Sequence(depth);
    if (depth > 0 && Pick(4) == 0) {
      TRandomPattern q = Sequence(depth);
      p = {p.Ours + "|" + q.Ours, p.Ecma + "|" + q.Ecma};
    }
    return p;
  }

  TRandomPattern Sequence(int depth) {
    TRandomPattern p;
    const size_t items = Pick(4);
    for (size_t i = 0; i < items; ++i) {
      TRandomPattern item = Item(depth);
      p.Ours += item.Ours;
      p.Ecma += item.Ecma;
    }
    return p;
  }

  // An atom with at most one repetition: ECMAScript refuses "a**".
  TRandomPattern Item(int depth) {
    TRandomPattern a = Atom(depth);
    static const char* const kRepeats[] = {"*", "+", "?"};
    if (a.Ours != "^" && a.Ours != "$" && Pick(3) == 0) {
      const char* r = kRepeats[Pick(3)];
      a.Ours += r;
      a.Ecma += r;
    }
    return a;
  }

  TRandomPattern Atom(int depth) {
    const std::string letter(1, static_cast<char>('a' + Pick(3)));
    switch (Pick(depth > 0 ? 12 : 9)) {
      case 0:
        return {".", "."};
      case 1: {
        static const char* const kClasses[] = {"[ab]", "[^a]", "[a-b]", "[^bc]", "[c-]"};
        const std::string c = kClasses[Pick(5)];
        return {c, c == "[c-]" ? "[c\\-]" : c};
      }
      case 2:
        return Pick(2) ? TRandomPattern{"^", "^"} : TRandomPattern{"$", "$"};
      case 3: {
        // The same letter as a hexadecimal or octal code.
        const int code = letter[0];
        char hex[8], oct[8];
        std::snprintf(hex, sizeof hex, "\\x%04x", code);  // four digits: a letter may follow
        std::snprintf(oct, sizeof oct, "\\%o", code);
        return {Pick(2) ? hex : oct, letter};
      }
      case 9:
      case 10:
      case 11: {
        TRandomPattern inner = Alternation(depth - 1);
        return {"(" + inner.Ours + ")", "(?:" + inner.Ecma + ")"};
      }
      default:
        return {letter, letter};
    }
  }

  std::mt19937 FRandom;
};

}  // namespace kiv::test
