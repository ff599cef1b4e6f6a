// Hostile data files and patterns: random bytes (NUL and lone lead bytes of
// code page 932 included), very long lines, enciphered headers with random
// keys, comma text with unbalanced quotes and patterns built from every
// metacharacter, loaded into each of the four kinds and asked with random
// utterances. Nothing may crash or throw (but the control kind's own event);
// the indexed kinds must agree with their plain walk, FAvailable must stay
// within the entries, and an entry whose pattern cannot be parsed must never
// answer. Random patterns also go straight through the pattern module.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Data/DataFile.h"
#include "Data/TessalData0.h"
#include "Data/TessalDataA.h"
#include "Data/TessalDataB.h"
#include "Data/TessalDataC.h"
#include "DataTestSupport.h"
#include "PlainWalk.h"
#include "character/CharacterFolder.h"
#include "pattern/Pattern.h"
#include "platform/CodePage.h"
#include "support/RandomInput.h"

namespace kiv {
namespace {

using test::DataFiles;
using test::Escaped;
using test::FixedClock;
using test::PlainAnswer;
using test::TRandomInput;

class HostileData {
 public:
  explicit HostileData(uint32_t seed) : FRandom(seed) {}
  TRandomInput& Random() { return FRandom; }

  // A pattern of metacharacters, escapes, ranges and a few letters; about
  // half of them cannot be parsed.
  std::string Pattern() {
    static const std::vector<std::string> kPieces = {
        "(",   ")",        "[",        "]",        "[^",   "^",    "$",     ".",       "*",
        "+",   "?",        "|",        "\\",       "\\x",  "\\x4", "\\x41", "\\x{41}", "\\u3042",
        "\\0", "\\777",    "\\xFFFF",  "\\n",      "\\.",  "\\(",  "-",     "a-",      "z-a",
        "#",   "\\#",      "{",        "}",        "{2}",  "{,}",  "\xfc",  "\x82",    ".*",
        "(?:", "(|)",      "()",       "[]",       "[^]",  "[-]",  "[a-]",  "a",       "B",
        "1",   "\x82\xa0", "\x82\xa2", "\x81\x40", "\xb1", "\r",   "\t",    "\x01",    " "};
    std::string out;
    for (int n = FRandom.Below(8); n > 0; --n) out += FRandom.Pick(kPieces);
    return out;
  }

  std::string Field() {
    switch (FRandom.Below(5)) {
      case 0:
        return FRandom.Cp932(12);
      case 1:
        return "\"" + FRandom.Cp932(10);  // a quote that never closes
      case 2:
        return "\"" + Pattern() + "\"\"" + Pattern() + "\"";
      default:
        return Pattern();
    }
  }

  // A line of comma text with Fields fields or so, or one that is not.
  std::string Line(int fields) {
    switch (FRandom.Below(20)) {
      case 0:
        return FRandom.Chance(50) ? "{PRIOR}" : "{prior},x,y";
      case 1:
        return FRandom.Chance(20) ? "{ENDOFDATA},x,y" : "{PRIOR},{PRIOR},{PRIOR}";
      case 2:
        return FRandom.Cp932(40);
      case 3:
        return FRandom.Bytes(40);
      case 4:
        return FRandom.Chance(10) ? std::string(100'000 + FRandom.Below(100'000), 'a') + ",x" : "";
      default: {
        std::string line = Field();
        for (int f = 1; f < fields + FRandom.Between(-1, 1); ++f) line.append(",").append(Field());
        return line;
      }
    }
  }

  // The bytes of a whole file: lines with mixed line breaks, now and then
  // enciphered under a random key or behind a header with nothing sensible
  // after it, or just random bytes.
  std::string File(int fields) {
    if (FRandom.Chance(5)) return FRandom.Bytes(2000);
    std::vector<std::string> lines;
    for (int n = FRandom.Below(60); n > 0; --n) lines.push_back(Line(fields));
    std::string body;
    const int cipher = FRandom.Below(10);
    if (cipher == 0) return test::EncipheredFile(lines, FRandom.Bytes(12));
    if (cipher == 1) body = "encrypted" + FRandom.Bytes(8) + "\r\n";
    for (const std::string& line : lines) body += line + FRandom.Pick({"\r\n", "\n", "\r"});
    if (FRandom.Chance(10)) body += "\x82";  // a lead byte at the very end
    return body;
  }

  // An utterance as the pipeline hands it over: normalised text decoded from
  // random code page 932 bytes or pattern pieces, or random UTF-16 units.
  std::u16string Said() {
    if (FRandom.Chance(20)) return NormalizeText(FRandom.Units(20));
    if (FRandom.Chance(30)) return NormalizeText(platform::AnsiToUnicode(Pattern()));
    return NormalizeText(platform::AnsiToUnicode(FRandom.Cp932(20)));
  }

  uint32_t Seed() { return static_cast<uint32_t>(FRandom.Below(86'400'000)); }

 private:
  TRandomInput FRandom;
};

bool IsFaulty(const std::u16string& pattern) {
  try {
    pattern::Compile(pattern);
    return false;
  } catch (const pattern::EbmREToken&) {
    return true;
  }
}

// The answers only entries with a faulty pattern give, and how many entries
// are not markers.
struct TEntryFacts {
  std::set<std::u16string> FaultyOnly;
  int32_t Entries = 0;
};

template <class TDatum, class IsMarker, class HasFaultyPattern>
TEntryFacts Facts(const std::vector<TDatum>& data, IsMarker Marker, HasFaultyPattern Faulty) {
  TEntryFacts facts;
  std::set<std::u16string> sound;
  for (const TDatum& datum : data) {
    if (Marker(datum)) continue;
    ++facts.Entries;
    (Faulty(datum) ? facts.FaultyOnly : sound).insert(datum.Answer);
  }
  for (const std::u16string& answer : sound) facts.FaultyOnly.erase(answer);
  facts.FaultyOnly.erase(u"");  // also the answer of no entry
  return facts;
}

TEntryFacts FactsOf(const TTessalDataA& set) {
  return Facts(
      set.Data(), [](const TDatumA& d) { return d.LastPattern == kPrior; },
      [](const TDatumA& d) { return IsFaulty(d.LastPattern) || IsFaulty(d.InputPattern); });
}

TEntryFacts FactsOf(const TTessalDataB& set) {
  return Facts(
      set.Data(), [](const TDatumB& d) { return d.InputPattern == kPrior; },
      [](const TDatumB& d) { return IsFaulty(d.InputPattern); });
}

TEntryFacts FactsOf(const TTessalDataC& set) {
  return Facts(
      set.Data(), [](const TDatumC& d) { return d.Answer == kPrior; },
      [](const TDatumC&) { return false; });
}

std::u16string Ask(TTessalDataA& set, bool plain, const std::u16string& said) {
  std::u16string answer = plain ? PlainAnswer(set, said) : set.Answer(said);
  set.SetLastAnswer(answer);
  return answer;
}
template <class TSet>
std::u16string Ask(TSet& set, bool plain, const std::u16string& said) {
  return plain ? PlainAnswer(set, said) : set.Answer(said);
}

std::u16string Never(const std::u16string&) { return u"False"; }

// Loads the same hostile files into an indexed set and a plain one, then asks
// both with the same random utterances and seeds.
template <class TSet>
void CompareOnHostileFiles(int fields, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    const uint32_t seed = test::RoundSeed(round);
    SCOPED_TRACE("seed " + std::to_string(seed));
    HostileData data(seed);
    DataFiles files;
    const bool once = data.Random().Chance(50);
    TSet fast(once, Never), plain(once, Never);
    for (int file = data.Random().Between(1, 3); file > 0; --file) {
      const std::string name = std::to_string(file) + ".txt";
      files.Dir().WriteBytes(name, data.File(fields));
      fast.LoadFromFile(files.Path(name));
      plain.LoadFromFile(files.Path(name));
    }
    const TEntryFacts facts = FactsOf(fast);
    ASSERT_EQ(fast.Available(), facts.Entries);
    ASSERT_EQ(plain.Available(), facts.Entries);
    for (int turn = 0; turn < 12; ++turn) {
      const std::u16string said = data.Said();
      const uint32_t draw = data.Seed();
      std::u16string fastAnswer, plainAnswer;
      {
        FixedClock clock(0, draw);
        fastAnswer = Ask(fast, false, said);
      }
      {
        FixedClock clock(0, draw);
        plainAnswer = Ask(plain, true, said);
      }
      ASSERT_EQ(Escaped(fastAnswer), Escaped(plainAnswer)) << "said " << Escaped(said);
      ASSERT_EQ(fast.Available(), plain.Available());
      ASSERT_GE(fast.Available(), 0);
      ASSERT_LE(fast.Available(), facts.Entries);
      ASSERT_TRUE(once || fast.Available() == facts.Entries) << "a reusable set used an entry up";
      ASSERT_FALSE(facts.FaultyOnly.contains(fastAnswer))
          << "an entry with a faulty pattern answered " << Escaped(fastAnswer);
    }
    fast.Clear();
    EXPECT_EQ(fast.Available(), 0);
    EXPECT_EQ(fast.Answer(data.Said()), u"");
  }
}

constexpr int kFileRounds = 100;

TEST(DataRobustness, KindAOnHostileFiles) {
  CompareOnHostileFiles<TTessalDataA>(3, kFileRounds * test::RobustnessRounds());
}

TEST(DataRobustness, KindBOnHostileFiles) {
  CompareOnHostileFiles<TTessalDataB>(2, kFileRounds * test::RobustnessRounds());
}

TEST(DataRobustness, KindCOnHostileFiles) {
  CompareOnHostileFiles<TTessalDataC>(1, kFileRounds * test::RobustnessRounds());
}

// What the event of a control set throws now and then; Answer lets it
// through with no entry used.
struct EEventFault {};

TEST(DataRobustness, ControlKindOnHostileFilesAndEvents) {
  static const std::vector<std::u16string> kConditions = {
      u"True", u"TRUE", u"true", u"ｔｒｕｅ", u" TRUE", u"TRUE ", u"False", u"", u"1", u"{TRUE}"};
  const int rounds = kFileRounds * test::RobustnessRounds();
  for (int round = 0; round < rounds; ++round) {
    const uint32_t seed = test::RoundSeed(round);
    SCOPED_TRACE("seed " + std::to_string(seed));
    HostileData data(seed);
    TRandomInput& random = data.Random();
    const TExpandTagsEvent event = [&random](const std::u16string&) -> std::u16string {
      if (random.Chance(3)) throw EEventFault{};
      return random.Chance(80) ? random.Pick(kConditions) : random.Units(6);
    };
    DataFiles files;
    const bool once = random.Chance(50);
    TTessalData0 set(once, event);
    for (int file = random.Between(1, 3); file > 0; --file) {
      const std::string name = std::to_string(file) + ".txt";
      files.Dir().WriteBytes(name, data.File(2));
      set.LoadFromFile(files.Path(name));
    }
    int32_t entries = 0;
    for (const TDatum0& datum : set.Data()) entries += datum.Condition != kPrior;
    ASSERT_EQ(set.Available(), entries);
    for (int turn = 0; turn < 12; ++turn) {
      const int32_t before = set.Available();
      FixedClock clock(0, data.Seed());
      try {
        set.Answer(data.Said());
      } catch (const EEventFault&) {
        ASSERT_EQ(set.Available(), before) << "an entry was used up by a failed walk";
      }
      ASSERT_GE(set.Available(), once ? before - 1 : before);
      ASSERT_LE(set.Available(), before);
    }
  }
}

// Patterns straight through the pattern module, as UTF-16 with any units.
class PatternRobustness : public ::testing::Test {
 protected:
  std::u16string Pattern(HostileData& data) {
    if (data.Random().Chance(15)) return data.Random().Units(10);
    return platform::AnsiToUnicode(data.Pattern());
  }
};

TEST_F(PatternRobustness, CompileAnalyzeAndSearchAgree) {
  const int rounds = 3000 * test::RobustnessRounds();
  for (int round = 0; round < rounds; ++round) {
    const uint32_t seed = test::RoundSeed(round);
    HostileData data(seed);
    const std::u16string text = Pattern(data);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", pattern " + Escaped(text));
    std::shared_ptr<const pattern::TProgram> program;
    try {
      program = pattern::Compile(text);
    } catch (const pattern::EbmREToken&) {
    }
    if (program == nullptr) {
      EXPECT_THROW(pattern::AnalyzePattern(text), pattern::EbmREToken);
      pattern::TbmRExp faulty(text);
      for (int i = 0; i < 2; ++i) EXPECT_THROW(faulty.Search(data.Said()), pattern::EbmREToken);
      continue;
    }
    std::vector<std::u16string> literals = pattern::RequiredLiterals(*program);
    std::vector<std::u16string> analyzed = pattern::AnalyzePattern(text);
    std::sort(literals.begin(), literals.end());
    std::sort(analyzed.begin(), analyzed.end());
    EXPECT_EQ(literals, analyzed);
    pattern::TbmRExp shared(text);
    for (int turn = 0; turn < 8; ++turn) {
      // Texts from the pattern's own pieces match far more often than noise.
      const std::u16string searched =
          data.Random().Chance(50) ? data.Said() : platform::AnsiToUnicode(data.Pattern());
      const bool found = pattern::Search(*program, searched);
      ASSERT_EQ(shared.Search(searched), found) << Escaped(searched);
      if (!found || literals.empty()) continue;
      const bool holdsOne = std::any_of(literals.begin(), literals.end(), [&](const auto& l) {
        return searched.find(l) != std::u16string::npos;
      });
      ASSERT_TRUE(holdsOne) << "a match without a required literal in " << Escaped(searched);
    }
  }
}

}  // namespace
}  // namespace kiv
