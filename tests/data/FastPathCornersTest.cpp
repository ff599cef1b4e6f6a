// The indexed answers of kinds A, B and C against the plain walk in the
// corners that random data sets reach only by chance: entries used up in the
// middle of a group, markers at the start and end of a file, files joined
// without a marker, answers between two loads, a set whose every pattern is
// faulty, the empty utterance and utterances carrying the Think markers.
#include <gtest/gtest.h>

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

// A step loads file Load (when not negative) or answers Said.
struct TStep {
  int Load;
  const char* Said;
};
constexpr TStep Load(int file) { return {file, ""}; }
constexpr TStep Say(const char* said) { return {-1, said}; }

struct TCornerCase {
  const char* Name;
  bool Once;
  std::vector<std::vector<std::string>> Files;
  std::vector<TStep> Steps;
};

template <class TSet>
std::u16string Ask(TSet& set, bool plain, const std::u16string& said) {
  return plain ? PlainAnswer(set, said) : set.Answer(said);
}

// Kind A also carries each answer over as the next last answer, as Think does.
template <>
std::u16string Ask(TTessalDataA& set, bool plain, const std::u16string& said) {
  std::u16string answer = plain ? PlainAnswer(set, said) : set.Answer(said);
  set.SetLastAnswer(answer);
  return answer;
}

template <class TSet>
std::vector<bool> UsedFlags(const TSet& set) {
  std::vector<bool> used;
  for (const auto& d : set.Data()) used.push_back(d.Used);
  return used;
}

// Runs the steps on an indexed and a plain set with the same clock for every
// answer, and compares answers, FAvailable and the used entries throughout.
template <class TSet>
void CheckCorners(const std::vector<TCornerCase>& cases) {
  for (const TCornerCase& c : cases) {
    for (uint32_t seedBase : {0u, 4711u, 86'000'000u}) {
      SCOPED_TRACE(std::string(c.Name) + ", clock " + std::to_string(seedBase));
      DataFiles files;
      TSet fast(c.Once, Never), plain(c.Once, Never);
      uint32_t seed = seedBase;
      for (size_t s = 0; s < c.Steps.size(); ++s) {
        const TStep& step = c.Steps[s];
        SCOPED_TRACE("step " + std::to_string(s));
        if (step.Load >= 0) {
          const auto path = files.Write(std::to_string(s) + ".txt", c.Files[size_t(step.Load)]);
          fast.LoadFromFile(path);
          plain.LoadFromFile(path);
          continue;
        }
        const std::u16string said = Said(step.Said);
        seed = seed * 31 + 7;
        std::u16string fastAnswer, plainAnswer;
        {
          FixedClock clock(0, seed % 86'400'000u);
          fastAnswer = Ask(fast, false, said);
        }
        {
          FixedClock clock(0, seed % 86'400'000u);
          plainAnswer = Ask(plain, true, said);
        }
        ASSERT_EQ(Utf8(fastAnswer), Utf8(plainAnswer));
        ASSERT_EQ(fast.Available(), plain.Available());
        ASSERT_EQ(UsedFlags(fast), UsedFlags(plain));
      }
    }
  }
}

TEST(FastPathCorners, KindB) {
  CheckCorners<TTessalDataB>({
      {"used up in the middle of a group",
       true,
       {{"x,1", "y,2", "x,3", "x,4", "{PRIOR},-", "x,5"}},
       {Load(0), Say("x"), Say("y"), Say("x"), Say("x"), Say("x"), Say("x"), Say("x")}},
      {"markers at the start and end of a file",
       true,
       {{"{PRIOR},-", "{PRIOR},-", "x,1", "{PRIOR},-", "{PRIOR},-", "x,2", "{PRIOR},-"}},
       {Load(0), Say("x"), Say("x"), Say("x")}},
      {"files joined without a marker",
       true,
       {{"y,1", "{PRIOR},-", "x,2"}, {"x,3", "{PRIOR},-", "x,4"}},
       {Load(0), Load(1), Say("x"), Say("x"), Say("x"), Say("y"), Say("x")}},
      {"answers between loads",
       true,
       {{"x,1", "x,2"}, {"x,3", "{PRIOR},-", "x,4"}, {"x,5"}},
       {Load(0), Say("x"), Load(1), Say("x"), Say("x"), Load(2), Say("x"), Say("x"), Say("x")}},
      {"every pattern faulty",
       false,
       {{"(x,1", "[x,2", "*x,3", "x\\,4", "{PRIOR},-", "x|(,5"}},
       {Load(0), Say("(x"), Say(""), Say("x")}},
      {"the empty utterance",
       true,
       {{"x,1", ".*,2", "^$,3", "{PRIOR},-", "x?,4", "(|y),5", "[^x]*,6"}},
       {Load(0), Say(""), Say(""), Say(""), Say(""), Say(""), Say("")}},
      {"the Think markers",
       true,
       {{"{NOTHINGSAID},1", "{repeated}$,2", "^{REPEATED},3", "{PRIOR},-", "{Nothing,4", "D}$,5"}},
       {Load(0), Say("{NothingSaid}"), Say("HELLO{Repeated}"), Say("{Repeated}"),
        Say("{NothingSaid}"), Say("{NothingSaid}"), Say("{NothingSaid}")}},
  });
}

TEST(FastPathCorners, KindA) {
  CheckCorners<TTessalDataA>({
      {"used up in the middle of a group",
       true,
       {{"^$,x,1", ".*,x,2", ".*,y,3", "^$,x,4", "{PRIOR},-,-", ".*,.*,5"}},
       {Load(0), Say("x"), Say("x"), Say("y"), Say("x"), Say("x"), Say("x"), Say("x")}},
      {"markers at the start and end, files joined, answers between loads",
       true,
       {{"{PRIOR},-,-", ".*,x,1", "{PRIOR},-,-"}, {"1|3,x,2", "{PRIOR},-,-", ".*,x,3"}},
       {Load(0), Say("x"), Load(1), Say("x"), Say("x"), Say("x"), Load(0), Say("x")}},
      {"faulty patterns on either side",
       false,
       {{"(,x,1", ".*,(,2", "[,[,3", "{PRIOR},-,-", ".*,x\\,4"}},
       {Load(0), Say("x"), Say("("), Say("")}},
      {"the empty utterance and the empty last answer",
       true,
       {{"^$,^$,1", ".*,.*,2", "1,,3", "2|3,(),4", "{PRIOR},-,-", ".,x*,5"}},
       {Load(0), Say(""), Say(""), Say(""), Say(""), Say(""), Say("")}},
      {"the Think markers",
       false,
       {{"^$,{NOTHINGSAID},1", "1,{REPEATED},2", ".*,^{REPEATED}$,3"}},
       {Load(0), Say("{NothingSaid}"), Say("abc{Repeated}"), Say("{Repeated}")}},
      // Many utterance candidates and few last-answer matches, and the other
      // way round, so that both ways of intersecting the two are taken.
      {"few last-answer matches",
       true,
       {{"^$,A,1", "Z,A,2", "Z,A,3", "Z,A,4", "Z,AB,5", "^$,B,6", "{PRIOR},-,-", "^$,A,7"}},
       {Load(0), Say("ab"), Say("ab"), Say("ab"), Say("ab")}},
      {"many last-answer matches",
       true,
       {{".*,A,1", ".*,B,2", ".*,C,3", "^$,Q,4", ".*,Q,5", "{PRIOR},-,-", ".*,Q,6"}},
       {Load(0), Say("q"), Say("q"), Say("q"), Say("q")}},
  });
}

TEST(FastPathCorners, KindC) {
  CheckCorners<TTessalDataC>({
      {"used up in the middle of a group",
       true,
       {{"1", "2", "3", "4", "{PRIOR}", "5", "6"}},
       {Load(0), Say(""), Say(""), Say(""), Say(""), Say(""), Say(""), Say("")}},
      {"markers at the start and end, empty lines",
       true,
       {{"{PRIOR}", "{prior}", "", "1", "{PRIOR}", "{PRIOR}", "2", ""}, {"{PRIOR}"}},
       {Load(0), Load(1), Say(""), Say(""), Say(""), Say(""), Say(""), Say("")}},
      {"files joined and answers between loads",
       true,
       {{"1", "2", "{PRIOR}", "3"}, {"4", "{PRIOR}", "5"}},
       {Load(0), Say(""), Load(1), Say(""), Say(""), Say(""), Load(0), Say(""), Say(""), Say(""),
        Say(""), Say("")}},
      {"a repeating set",
       false,
       {{"{PRIOR}", "1", "2", "3", "{PRIOR}", "4"}},
       {Load(0), Say(""), Say(""), Say(""), Load(0), Say(""), Say("")}},
      {"markers only",
       true,
       {{"{PRIOR}", "{PRIOR}"}, {"{ENDOFDATA}", "1"}},
       {Load(0), Say(""), Load(1), Say("")}},
  });
}

}  // namespace
}  // namespace kiv
