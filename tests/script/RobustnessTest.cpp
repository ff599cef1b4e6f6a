// Random TessalScript thrown at ExpandScript: every keyword of the table,
// braces, bars, colons, brackets, odd numbers, Japanese text, control
// characters and lone surrogates, mixed at random and nested in well-formed
// tags. Expansion never reports an error, so whatever the script it must
// return, keep within its size bound and let no exception out. One character
// state lives for a batch of scripts, so variables written by one script are
// read by the next. External programs stay switched off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Character/Script/CharacterState.h"
#include "Character/Script/ExpandScript.h"
#include "Character/Script/KeywordTable.h"
#include "support/RandomInput.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::Escaped;
using test::TRandomInput;

class ScriptGenerator {
 public:
  explicit ScriptGenerator(uint32_t seed) : FRandom(seed) {
    for (const TKeyword& keyword : KeywordTable()) FKeywords.emplace_back(keyword.Name);
  }

  std::u16string Script() {
    std::u16string out;
    for (int n = FRandom.Below(12); n > 0; --n) out += Piece(3);
    return out;
  }

 private:
  // A loose fragment or a whole tag with random contents.
  std::u16string Piece(int depth) {
    if (depth > 0 && FRandom.Chance(50)) return Tag(depth);
    return Fragment();
  }

  // «{KEYWORD operand|operand}»: mostly in the form the keyword takes, so
  // that handlers get past their checks, now and then with a brace missing
  // or a fragment in place of the keyword.
  std::u16string Tag(int depth) {
    std::u16string out = FRandom.Chance(97) ? u"{" : u"";
    const std::u16string keyword = FRandom.Chance(90) ? FRandom.Pick(FKeywords) : Fragment();
    out += keyword;
    if (keyword == u"MEMO" || keyword == u"FLAG" || keyword == u"COUNT") {
      static const std::vector<std::u16string> kAfterNumber = {u"", u"", u":", u"+", u"C", u"|"};
      out += VariableNumber() + FRandom.Pick(kAfterNumber);
    }
    for (int operands = FRandom.Below(4); operands > 0; --operands) {
      out += Operand(depth - 1);
      if (operands > 1) out += u"|";
    }
    if (FRandom.Chance(97)) out += u"}";
    return out;
  }

  std::u16string Operand(int depth) {
    switch (FRandom.Below(10)) {
      case 0:
      case 1:
      case 2:
        return Number();
      case 3:
      case 4:
      case 5:
        return depth > 0 ? Tag(depth) : Number();
      case 6: {
        // Square brackets, which SCRIPTIZE: turns into braces.
        std::u16string tag = depth > 0 ? Tag(depth) : Fragment();
        for (char16_t& c : tag) c = c == u'{' ? u'[' : c == u'}' ? u']' : c;
        return tag;
      }
      default: {
        std::u16string out;
        for (int n = FRandom.Below(3); n > 0; --n) out += Piece(depth);
        return out;
      }
    }
  }

  std::u16string VariableNumber() {
    static const std::vector<std::u16string> kNumbers = {u"00", u"01",   u"05",  u"49", u"50",
                                                         u"99", u"１２", u"-1",  u"1",  u"100",
                                                         u"7:", u"ab",   u"０１"};
    return FRandom.Pick(kNumbers);
  }

  std::u16string Fragment() {
    switch (FRandom.Below(10)) {
      case 0:
        return FRandom.Pick(FKeywords);
      case 1: {
        static const std::vector<std::u16string> kMarks = {u"{",  u"}",  u"|",  u":",  u"[",  u"]",
                                                           u"{{", u"}}", u"[[", u"]]", u"||", u"｛",
                                                           u"｝", u"｜", u"：", u"\\", u"#",  u"."};
        return FRandom.Pick(kMarks);
      }
      case 3:
        return Number();
      case 4: {
        static const std::vector<std::u16string> kJapanese = {
            u"こんにちは", u"天気", u"晴れ", u"ｱｲｳ", u"漢字", u"ー", u"・", u"　", u"です。"};
        return FRandom.Pick(kJapanese);
      }
      case 5: {
        static const std::vector<std::u16string> kControls = {
            std::u16string(1, u'\0'), u"\r", u"\n", u"\r\n", u"\t", u"\x1b", u"\x7f", u"\x01"};
        return FRandom.Pick(kControls);
      }
      case 6: {
        static const std::vector<std::u16string> kSurrogates = {
            std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDBFF)),
            std::u16string(1, char16_t(0xDC00)), std::u16string(1, char16_t(0xDFFF)),
            std::u16string(1, char16_t(0xFFFF)), std::u16string(1, char16_t(0xFEFF))};
        return FRandom.Pick(kSurrogates);
      }
      case 7: {
        static const std::vector<std::u16string> kTexts = {
            u"True", u"FALSE", u"true", u"ＴＲＵＥ", u"2000/01/01", u"2024/02/30 25:61:61",
            u"a",    u"",      u" ",    u"/",        u"*",          u"(",
            u")",    u"^",     u"$",    u"?",        u"+"};
        return FRandom.Pick(kTexts);
      }
      case 8:
        return FRandom.Units(3);
      default:
        return FRandom.Chance(50) ? VariableNumber() : Number();
    }
  }

  std::u16string Number() {
    // clang-format off
    static const std::vector<std::u16string> kNumbers = {
        u"0", u"-0", u"1e308", u"-1e308", u"1e309", u"1E-400", u"1.7976931348623157e308",
        u"4.9e-324", u"99999999999999999999999999", u"-2147483648", u"2147483647",
        u"2147483648", u"-2147483649", u"9223372036854775808", u"$FF", u"0x7FFFFFFF",
        u"0xFFFFFFFF", u"x10", u"$", u"0x", u"１２３", u"－５", u"１．５", u"3.14", u".5", u"5.",
        u"1e", u"e5", u"NaN", u"INF", u"-INF", u"+7", u"--7", u" 12", u"12 ", u"1,000",
        u"0.0000001", u"360", u"-90"};
    // clang-format on
    return FRandom.Pick(kNumbers);
  }

  TRandomInput FRandom;
  std::vector<std::u16string> FKeywords;
};

// Long runs that no random script reaches: nesting far deeper than any
// script, a flood of closing braces or bars, huge operands and variable
// texts. (Self-reproducing values have their own tests with the bounds.)
std::vector<std::u16string> HostileScripts() {
  const std::u16string huge(100'000, u'9');
  return {
      std::u16string(100'000, u'{') + u"BR" + std::u16string(100'000, u'}'),
      std::u16string(100'000, u'{'),
      std::u16string(100'000, u'}'),
      std::u16string(100'000, u'|'),
      std::u16string(100'000, char16_t(0xD800)),
      u"{LEFT" + huge + u"|" + huge + u"}{MID" + huge + u"|-" + huge + u"|" + huge + u"}",
      u"{+" + huge + u"|" + huge + u"}{^" + huge + u"|" + huge + u"}{RANDOM" + huge + u"}",
      u"{MEMO07:" + huge + u"}{MEMO07+{MEMO07}}{LENGTH:{MEMO07}}{POS9|{MEMO07}}",
      u"{CHOICE" + std::u16string(100'000, u'|') + u"}",
  };
}

void ExpectExpandsSafely(TCharacterState& state, const std::u16string& script) {
  std::u16string result;
  try {
    result = ExpandScript(state, script);
  } catch (...) {
    ADD_FAILURE() << "an exception escaped for " << Escaped(script);
    return;
  }
  EXPECT_LE(result.size(), script.size() + kMaxInsertedUnits) << Escaped(script);
}

TEST(ScriptRobustness, RandomScriptsExpandWithinBounds) {
  // Birthdays at both ends of the dates a host can set, and none.
  static const double kBirthdays[] = {0, -693593, 2958465, 36526};
  test::TempDir folder;  // the result file of RESULT is looked for here
  const int batches = 500 * test::RobustnessRounds();
  for (int batch = 0; batch < batches; ++batch) {
    const uint32_t seed = test::RoundSeed(batch);
    SCOPED_TRACE("seed " + std::to_string(seed));
    ScriptGenerator generator(seed);
    TCharacterState state;
    state.FAllowExecute = false;
    state.FDataFolder = folder.File("");
    state.FUser.Birthday = kBirthdays[batch % 4];
    for (int i = 0; i < 20; ++i) {
      ExpectExpandsSafely(state, generator.Script());
      if (::testing::Test::HasFailure()) return;
    }
    // The variables the batch left behind are read back as script.
    for (const std::u16string& text : state.TextVar) ExpectExpandsSafely(state, text);
  }
}

TEST(ScriptRobustness, LongRunsExpandWithinBounds) {
  TCharacterState state;
  for (const std::u16string& script : HostileScripts()) ExpectExpandsSafely(state, script);
}

}  // namespace
}  // namespace kiv
