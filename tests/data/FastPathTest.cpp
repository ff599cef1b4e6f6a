// The indexed answers of kinds A, B and C against the plain walk over every
// entry, on random data sets with markers, short lines, faulty patterns and
// once-only sets: the same answer for the same seed, the same FAvailable.
// And the literal index on its own against a naive substring search.
#include <gtest/gtest.h>

#include <random>

#include "Data/LiteralIndex.h"
#include "Data/TessalDataA.h"
#include "Data/TessalDataB.h"
#include "Data/TessalDataC.h"
#include "DataTestSupport.h"
#include "PlainWalk.h"

namespace kiv {
namespace {

using test::DataFiles;
using test::FixedClock;
using test::PlainAnswer;
using test::Said;
using test::Utf8;

std::u16string Never(const std::u16string&) { return u"False"; }

class RandomData {
 public:
  explicit RandomData(uint32_t seed) : FRng(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRng); }
  bool Chance(int percent) { return Below(100) < percent; }

  // A short text over a small alphabet, so that patterns often match.
  std::string Text(int maxLength) {
    static const char* const kChars[] = {"あ", "い", "う", "か", "a", "B", "1", "２"};
    std::string out;
    for (int n = Below(maxLength + 1); n > 0; --n) out += kChars[Below(8)];
    return out;
  }

  std::string Word() { return Text(2) + (Chance(50) ? "" : "あ"); }

  // One to three words, a share with classes, alternatives, optional parts,
  // wildcards or anchors, and a few that cannot be parsed.
  std::string Pattern() {
    switch (Below(12)) {
      case 0:
        return "[あい]" + Word();
      case 1:
        return "(" + Word() + "|" + Word() + ")";
      case 2:
        return Word() + "う?" + Word();
      case 3:
        return "^" + Word();
      case 4:
        return Word() + "$";
      case 5:
        return Chance(50) ? ".*" : "[0-9]";
      case 6:
        return "#" + Word();
      case 7: {
        static const char* const kFaulty[] = {"(あ", "[い", "*う", "a)", "\\x"};
        return kFaulty[Below(5)];
      }
      default: {
        std::string out = Word();
        for (int n = Below(3); n > 0; --n) out += Word();
        return out;
      }
    }
  }

  // Lines of a pattern kind with Fields pattern fields before the answer.
  std::vector<std::string> PatternLines(int count, int fields) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
      const int roll = Below(100);
      std::string line;
      if (roll < 8) {
        line = "{prior}";
      } else if (roll < 11) {
        lines.push_back("{PRIOR}");  // too short: no marker
        continue;
      } else {
        line = Pattern();
      }
      for (int f = 1; f < fields; ++f) line.append(",").append(Pattern());
      lines.push_back(line + "," + Text(3) + "_" + std::to_string(FNext++));
    }
    return lines;
  }

  std::vector<std::string> WholeLines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
      lines.push_back(Chance(15) ? "{PRIOR}" : "c" + std::to_string(FNext++));
    return lines;
  }

  uint32_t Seed() { return static_cast<uint32_t>(Below(86'400'000)); }

 private:
  std::mt19937 FRng;
  int FNext = 0;
};

// Loads the same files into an indexed and a reference set, then asks both
// with the same utterances and seeds. Ask(set, plain, utterance) answers.
template <class TSet, class MakeLines, class AskFn>
void CompareWithPlainWalk(MakeLines Lines, AskFn Ask, int turns) {
  for (uint32_t round = 0; round < 24; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RandomData random(round);
    DataFiles files;
    const bool once = round % 2 == 0;
    TSet fast(once, Never), plain(once, Never);
    for (int file = 0; file < 2; ++file) {
      const auto path = files.Write(std::to_string(file) + ".txt", Lines(random));
      fast.LoadFromFile(path);
      plain.LoadFromFile(path);
    }
    ASSERT_EQ(fast.Available(), plain.Available());
    for (int turn = 0; turn < turns; ++turn) {
      const auto said = Said(random.Text(6));
      const uint32_t seed = random.Seed();
      std::u16string fastAnswer, plainAnswer;
      {
        FixedClock clock(0, seed);
        fastAnswer = Ask(fast, false, said);
      }
      {
        FixedClock clock(0, seed);
        plainAnswer = Ask(plain, true, said);
      }
      ASSERT_EQ(Utf8(fastAnswer), Utf8(plainAnswer)) << "turn " << turn << ", said " << Utf8(said);
      ASSERT_EQ(fast.Available(), plain.Available());
    }
  }
}

TEST(FastPath, KindBEqualsPlainWalk) {
  CompareWithPlainWalk<TTessalDataB>([](RandomData& r) { return r.PatternLines(60, 1); },
                                     [](TTessalDataB& set, bool plain, const std::u16string& said) {
                                       return plain ? PlainAnswer(set, said) : set.Answer(said);
                                     },
                                     80);
}

TEST(FastPath, KindAEqualsPlainWalk) {
  CompareWithPlainWalk<TTessalDataA>([](RandomData& r) { return r.PatternLines(60, 2); },
                                     [](TTessalDataA& set, bool plain, const std::u16string& said) {
                                       auto answer =
                                           plain ? PlainAnswer(set, said) : set.Answer(said);
                                       set.SetLastAnswer(answer);
                                       return answer;
                                     },
                                     80);
}

TEST(FastPath, KindCEqualsPlainWalk) {
  CompareWithPlainWalk<TTessalDataC>([](RandomData& r) { return r.WholeLines(30); },
                                     [](TTessalDataC& set, bool plain, const std::u16string& said) {
                                       return plain ? PlainAnswer(set, said) : set.Answer(said);
                                     },
                                     40);
}

TEST(FastPath, LoadingMoreAfterAnswersRebuildsTheIndex) {
  DataFiles files;
  TTessalDataB set(false, Never);
  set.LoadFromFile(files.Write("1.txt", {"いぬ,dog"}));
  EXPECT_EQ(set.Answer(Said("ねこ")), u"");
  set.LoadFromFile(files.Write("2.txt", {"ねこ,cat"}));
  EXPECT_EQ(set.Answer(Said("ねこ")), u"cat");
}

TEST(LiteralIndex, FindsEveryOverlappingLiteral) {
  // Literals that overlap and nest test the failure links of the automaton.
  const std::vector<std::u16string> patterns = {u"HE",  u"SHE", u"HIS",     u"HERS", u"(X|HE)RS",
                                                u"E",   u".*",  u"[0-9]",   u"(",    u"USHERS",
                                                u"SH.", u"RS$", u"A(B|C)D", u"BC"};
  TLiteralIndex index;
  for (uint32_t i = 0; i < patterns.size(); ++i) index.Add(i, patterns[i]);
  index.Build();
  std::vector<uint32_t> found;
  index.Candidates(u"USHERS", found);
  // Every pattern but the faulty one, "HIS" and the ones needing A, B or C.
  EXPECT_EQ(found, (std::vector<uint32_t>{0, 1, 3, 4, 5, 6, 7, 9, 10, 11}));
  index.Candidates(u"", found);
  EXPECT_EQ(found, (std::vector<uint32_t>{6, 7}));
  index.Candidates(u"ABD", found);
  EXPECT_EQ(found, (std::vector<uint32_t>{6, 7, 12}));
}

}  // namespace
}  // namespace kiv
