// The inclusion decision against brute force: for random patterns P and Q
// of the dialect, every text of up to four characters over a small alphabet
// is searched with the engine's matcher. FindText must find a text exactly
// when one exists, a shortest one, and one the matcher agrees with.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Alphabet.h"
#include "Inclusion.h"
#include "pattern/Pattern.h"

namespace kiv::analysis {
namespace {

// Random patterns over A, B and あ with classes, anchors, groups and
// repetitions.
class TGenerator {
 public:
  explicit TGenerator(uint32_t Seed) : FRandom(Seed) {}
  std::u16string Next() { return Alternation(2); }

 private:
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(FRandom); }

  std::u16string Alternation(int depth) {
    std::u16string p = Sequence(depth);
    if (Pick(4) == 0) p += u"|" + Sequence(depth);
    return p;
  }

  std::u16string Sequence(int depth) {
    std::u16string p;
    for (size_t n = Pick(4); n > 0; --n) p += Item(depth);
    return p;
  }

  std::u16string Item(int depth) {
    std::u16string a = Atom(depth);
    if (a != u"^" && a != u"$" && Pick(3) == 0) a += u"*+?"[Pick(3)];
    return a;
  }

  std::u16string Atom(int depth) {
    static const char16_t* const kAtoms[] = {u"A",     u"B",      u"あ", u".", u"[AB]", u"[^A]",
                                             u"[A-B]", u"[^Bあ]", u"^",  u"$", u"\\n",  u"[^\\r]"};
    if (depth > 0 && Pick(6) == 0) return u"(" + Alternation(depth - 1) + u")";
    return kAtoms[Pick(std::size(kAtoms))];
  }

  std::mt19937 FRandom;
};

bool Search(const std::u16string& Pattern, const std::u16string& Text) {
  return pattern::Search(*pattern::Compile(Pattern), Text);
}

// The shortest text of up to MaxLength characters of Alphabet that P
// matches and Q does not; empty when there is none.
std::u16string BruteForce(const std::u16string& P, const std::u16string& Q,
                          const std::u16string& Alphabet, size_t MaxLength) {
  std::vector<std::u16string> level = {u""};
  for (size_t length = 1; length <= MaxLength; ++length) {
    std::vector<std::u16string> next;
    for (const auto& prefix : level) {
      for (char16_t c : Alphabet) {
        std::u16string text = prefix + c;
        if (Search(P, text) && !Search(Q, text)) return text;
        next.push_back(std::move(text));
      }
    }
    level = std::move(next);
  }
  return {};
}

TEST(Inclusion, AgreesWithBruteForceOnRandomPatterns) {
  // C stands for every character no pattern names; CR and LF for the line
  // breaks the anchors see.
  const std::u16string alphabet = u"ABあC\n\r";
  constexpr size_t kMaxLength = 4;
  TGenerator generator(20240601);
  int included = 0;
  for (int i = 0; i < 400; ++i) {
    const std::u16string p = generator.Next();
    const std::u16string q = generator.Next();
    SCOPED_TRACE("P = \"" + std::string(p.begin(), p.end()) + "\"");
    const auto pTree = pattern::ParsePattern(p);
    const auto qTree = pattern::ParsePattern(q);
    const TPatternUnion pu({&pTree});
    const TPatternUnion qu({&qTree});
    TTextQuery query;
    query.Must = {&pu};
    query.MustNot = &qu;
    const TTextResult found = FindText(query);
    const std::u16string brute = BruteForce(p, q, alphabet, kMaxLength);
    ASSERT_NE(found.Found, TFound::Undecided) << i;
    if (found.Found == TFound::None) {
      EXPECT_TRUE(brute.empty()) << "pattern pair " << i << ": said included, but not for a text";
      ++included;
      continue;
    }
    EXPECT_TRUE(Search(p, found.Text)) << i;
    EXPECT_FALSE(Search(q, found.Text)) << i;
    EXPECT_FALSE(found.Text.empty()) << i;
    for (char16_t c : found.Text) EXPECT_TRUE(IsUtteranceChar(c)) << i;
    if (!brute.empty()) {
      EXPECT_LE(found.Text.size(), brute.size()) << i;
    }
  }
  // The generator gives both outcomes often enough to test them.
  EXPECT_GT(included, 40);
  EXPECT_LT(included, 360);
}

TEST(Inclusion, BothMustMatchTheTextFound) {
  const auto a = pattern::ParsePattern(u"天気");
  const auto b = pattern::ParsePattern(u"^今日");
  const TPatternUnion au({&a});
  const TPatternUnion bu({&b});
  TTextQuery query;
  query.Must = {&au, &bu};
  const TTextResult found = FindText(query);
  ASSERT_EQ(found.Found, TFound::Text);
  EXPECT_EQ(found.Text, u"今日天気");
}

TEST(Inclusion, AnAutomatonPastTheBoundIsUndecided) {
  // (A|B)*A(A|B)^n: the determinised automaton needs 2^n states.
  std::u16string p = u"A";
  for (int i = 0; i < 16; ++i) p += u"[AB]";
  const auto tree = pattern::ParsePattern(p);
  const TPatternUnion pu({&tree});
  TTextQuery query;
  query.Must = {&pu};
  query.MustNot = &pu;
  query.Bound = 1000;
  EXPECT_EQ(FindText(query).Found, TFound::Undecided);
}

TEST(Inclusion, AQuestionIsAnsweredAloneWhateverWasAskedBefore) {
  // A small question, then one whose tables pass what is kept between
  // questions (many blocks, the bound's nodes), then both again.
  const auto small = pattern::ParsePattern(u"^A$|B");
  const auto other = pattern::ParsePattern(u"B");
  std::u16string big = u"A";
  for (int i = 0; i < 16; ++i) big += u"[AB]";
  big += u"(C|D|E|F|G|H|I|J|K|L|M|N|O|P|Q|R|S|T|U|V|W|X|Y|Z|0|1|2|3|4|5)";
  const auto bigTree = pattern::ParsePattern(big);
  const TPatternUnion smallU({&small});
  const TPatternUnion otherU({&other});
  const TPatternUnion bigU({&bigTree});
  TTextQuery smallQ;
  smallQ.Must = {&smallU};
  smallQ.MustNot = &otherU;
  TTextQuery bigQ;
  bigQ.Must = {&bigU};
  bigQ.MustNot = &bigU;
  for (int round = 0; round < 2; ++round) {
    const TTextResult s = FindText(smallQ);
    EXPECT_EQ(s.Found, TFound::Text);
    EXPECT_EQ(s.Text, u"A");
    EXPECT_EQ(FindText(bigQ).Found, TFound::Undecided);
  }
}

TEST(Alphabet, OnlyCharactersNormalisationLeavesAlone) {
  EXPECT_TRUE(IsUtteranceChar(u'A'));
  EXPECT_TRUE(IsUtteranceChar(u'あ'));
  EXPECT_FALSE(IsUtteranceChar(u'a'));       // becomes A
  EXPECT_FALSE(IsUtteranceChar(u'\uFF10'));  // full-width 0 becomes 0
  EXPECT_FALSE(IsUtteranceChar(u'\u00E9'));  // é has no code page 932 form
  // A pattern naming only the lower-case letter matches no utterance.
  const auto tree = pattern::ParsePattern(u"\\x61");
  const TPatternUnion u({&tree});
  TTextQuery query;
  query.Must = {&u};
  EXPECT_EQ(FindText(query).Found, TFound::None);
}

}  // namespace
}  // namespace kiv::analysis
