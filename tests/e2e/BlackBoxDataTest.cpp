// Knowledge data seen only from outside: characters written into a temporary
// folder, loaded through the library's exports, asked with Think (the flags
// choose the data sets) and looked into with ExpandTags. Covers the data file
// frame of all four kinds (markers, short lines, "{ENDOFDATA}", priority
// groups, once-only sets, comma text, enciphered files), the control
// conditions and their effects, data set A's last answer, and the pattern
// dialect as data set B and the LIKE tag see it.
//
// The library carries its own clock and random generator, reseeded from the
// time of day in milliseconds, so random choices are checked by spreading
// calls over time and looking at the set of answers, never at one draw.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../support/TestSupport.h"
#include "Host.h"
#include "kiv.h"

namespace {

using kiv::test::Ansi;
using kiv::test::Library;
using kiv::test::TempDir;

// The byte-wise shift cipher of enciphered data files, enciphering side.
const char kHeaderKey[] = "MorvikLantern";

std::string Encipher(const std::string& text, const std::string& key) {
  if (key.empty()) return text;
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    int shift = static_cast<unsigned char>(key[i % key.size()]) % 20;
    int r = static_cast<unsigned char>(out[i]) + shift;
    if (r > 255) r -= 224;
    out[i] = static_cast<char>(r);
  }
  return out;
}

// A whole enciphered file: header line, then every line with the file key.
std::string EncipheredFile(const std::vector<std::string>& utf8Lines, const std::string& key,
                           const std::string& marker = "encrypted") {
  std::string bytes = marker + Encipher(key, kHeaderKey) + "\r\n";
  for (const std::string& line : utf8Lines) bytes += Encipher(Ansi(line), key) + "\r\n";
  return bytes;
}

// One comma-text field holding any text: quoted, inner quotes doubled.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

using Keys = std::vector<std::pair<std::string, std::string>>;

class BlackBoxData : public ::testing::Test {
 protected:
  // The library stays open for the suite only, so that later suites of the
  // program can watch it leave memory.
  static void SetUpTestSuite() { FLibrary = new Library; }
  static void TearDownTestSuite() {
    delete FLibrary;
    FLibrary = nullptr;
  }
  static Library& Lib() { return *FLibrary; }
  static inline Library* FLibrary = nullptr;

  void SetUp() override { ASSERT_TRUE(Lib().Valid()) << dlerror(); }
  void TearDown() override {
    for (int32_t id : FLoaded) Lib().UnloadCharacter(id);
  }

  void File(const std::string& name, const std::vector<std::string>& utf8Lines) {
    dir.WriteLines(name, utf8Lines);
  }
  // Writes a character file naming the given data lists and loads it;
  // 0 when the library refuses it.
  int32_t TryLoad(const Keys& data) {
    std::string name = std::string("c").append(std::to_string(++FCount)) + ".chr";
    std::vector<std::string> lines = {"version", "210", "name", "Tester", "folder", ""};
    for (const auto& [key, value] : data) {
      lines.push_back(key);
      lines.push_back(value);
    }
    dir.WriteLines(name, lines);
    int32_t id = Lib().Load(kiv::test::Utf8(dir.File(name)));
    if (id > 0) FLoaded.push_back(id);
    return id;
  }
  int32_t Load(const Keys& data) {
    int32_t id = TryLoad(data);
    EXPECT_GT(id, 0) << "the character did not load";
    return id;
  }
  // Think with raw code page 932 bytes; the answer in code page 932.
  std::string ThinkBytes(int32_t id, const std::string& bytes, int32_t flags) {
    return Lib().AskThink(id, bytes, flags).Text.value_or("<nil>");
  }
  std::string Think(int32_t id, const std::string& utf8, int32_t flags = KIV_ALL_DATA) {
    return ThinkBytes(id, Ansi(utf8), flags);
  }
  std::string Expand(int32_t id, const std::string& utf8) {
    return Lib().Expand(id, Ansi(utf8)).Text.value_or("<nil>");
  }
  // The same question asked n times, a little apart, so that the library's
  // time-seeded draws differ; the answers in order.
  std::vector<std::string> Spread(int32_t id, const std::string& utf8, int32_t flags, int n) {
    std::vector<std::string> answers;
    for (int i = 0; i < n; ++i) {
      answers.push_back(Think(id, utf8, flags));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return answers;
  }
  static std::set<std::string> Distinct(const std::vector<std::string>& answers) {
    return {answers.begin(), answers.end()};
  }

  TempDir dir;

 private:
  int FCount = 0;
  std::vector<int32_t> FLoaded;
};

// A control condition that appends a letter to text variable 1 (at depth 3,
// where its remnant vanishes) and then yields the given truth.
std::string Tracing(const std::string& letter, bool truth) {
  return "{IF{EQ{MEMO01+" + letter + "}|}" + (truth ? "TRUE" : "FALSE") + "|N}";
}

// ---------------------------------------------------------------------------
// Markers

const char* const kPriorSpellings[] = {"{PRIOR}",        "{prior}",        "{Prior}",
                                       "｛ＰＲＩＯＲ｝", "｛ｐｒｉｏｒ｝", "{ＰＲＩＯＲ}"};

TEST_F(BlackBoxData, PriorInEverySpellingStopsTheControlWalk) {
  for (const char* marker : kPriorSpellings) {
    SCOPED_TRACE(marker);
    File("d.txt",
         {Tracing("A", true) + ",a", std::string(marker) + ",-", Tracing("B", true) + ",b"});
    int32_t id = Load({{"data02", "d.txt"}});
    EXPECT_EQ(Think(id, "x", KIV_DATA02), "a");
    EXPECT_EQ(Expand(id, "{MEMO01}"), "A") << "the second group must not be asked";
  }
}

TEST_F(BlackBoxData, PriorInEverySpellingSplitsPatternAndRemarkGroups) {
  for (const char* marker : kPriorSpellings) {
    SCOPED_TRACE(marker);
    std::string m = marker;
    File("a.txt", {".*,x,a", m + ",-,-", ".*,x,b"});
    File("b.txt", {"x,a", m + ",-", "x,b"});
    File("c.txt", {"a", m, "b"});
    int32_t id = Load({{"dataa2", "a.txt"}, {"datab2", "b.txt"}, {"datac2", "c.txt"}});
    for (int32_t flags : {KIV_DATAA2, KIV_DATAB2, KIV_DATAC2}) {
      SCOPED_TRACE(flags);
      EXPECT_EQ(Distinct(Spread(id, "x", flags, 30)), std::set<std::string>{"a"});
    }
  }
}

TEST_F(BlackBoxData, MarkerLinesTooShortForTheirKindAreSkipped) {
  // Control: both conditions of what stays one group are asked.
  File("d.txt", {Tracing("A", true) + ",a", "{PRIOR}", Tracing("B", true) + ",b"});
  int32_t control = Load({{"data02", "d.txt"}});
  Think(control, "x", KIV_DATA02);
  EXPECT_EQ(Expand(control, "{MEMO01}"), "AB");

  // A needs three fields, B two: the short marker leaves one group, so both
  // answers turn up.
  File("a.txt", {".*,x,a", "{PRIOR},-", ".*,x,b"});
  File("b.txt", {"x,a", "{PRIOR}", "x,b"});
  int32_t id = Load({{"dataa2", "a.txt"}, {"datab2", "b.txt"}});
  for (int32_t flags : {KIV_DATAA2, KIV_DATAB2}) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(Distinct(Spread(id, "x", flags, 150)), (std::set<std::string>{"a", "b"}));
  }
}

TEST_F(BlackBoxData, RemarkLinesAreMarkersOnlyWhenTheWholeLineIsOne) {
  // A trailing blank makes an ordinary remark, kept as written.
  File("c.txt", {"{PRIOR} ", "x"});
  int32_t id = Load({{"datac2", "c.txt"}});
  EXPECT_EQ(Distinct(Spread(id, "", KIV_DATAC2, 150)), (std::set<std::string>{"{PRIOR} ", "x"}));
}

const char* const kEndSpellings[] = {"{ENDOFDATA}", "{endofdata}", "｛ＥＮＤＯＦＤＡＴＡ｝",
                                     "{EndOfData}"};

TEST_F(BlackBoxData, EndOfDataEndsOnlyItsOwnFile) {
  for (const char* end : kEndSpellings) {
    SCOPED_TRACE(end);
    std::string e = end;
    File("d1.txt", {"{EQ{OPERATEMESSAGE}|X},dx", e + ",-", "true,lost"});
    File("d2.txt", {"{EQ{OPERATEMESSAGE}|Y},dy"});
    File("a1.txt", {".*,x,ax", e + ",-,-", ".*,.*,lost"});
    File("a2.txt", {".*,y,ay"});
    File("b1.txt", {"x,bx", e + ",-", ".*,lost"});
    File("b2.txt", {"y,by"});
    File("c1.txt", {e, "lost"});
    File("c2.txt", {"cz"});
    int32_t id = Load({{"data02", "d1.txt d2.txt"},
                       {"dataa2", "a1.txt,a2.txt"},
                       {"datab2", "b1.txt b2.txt"},
                       {"datac2", "c1.txt c2.txt"}});
    struct Ask {
      const char* say;
      int32_t flags;
      const char* answer;
    };
    const Ask asks[] = {{"x", KIV_DATA02, "dx"}, {"y", KIV_DATA02, "dy"}, {"z", KIV_DATA02, ""},
                        {"x", KIV_DATAA2, "ax"}, {"y", KIV_DATAA2, "ay"}, {"z", KIV_DATAA2, ""},
                        {"x", KIV_DATAB2, "bx"}, {"y", KIV_DATAB2, "by"}, {"z", KIV_DATAB2, ""},
                        {"z", KIV_DATAC2, "cz"}};
    for (const Ask& ask : asks) {
      SCOPED_TRACE(std::string(ask.say) + " " + std::to_string(ask.flags));
      EXPECT_EQ(Think(id, ask.say, ask.flags), ask.answer);
    }
  }
}

TEST_F(BlackBoxData, EndOfDataOnAShortLineIsAnOrdinarySkippedLine) {
  File("a.txt", {"{ENDOFDATA},-", ".*,y,found"});
  File("b.txt", {"{ENDOFDATA}", "y,found"});
  File("c.txt", {"{ENDOFDATA} ", "{ENDOFDATA}", "lost"});
  File("d.txt", {"{ENDOFDATA}", "true,found"});
  int32_t id =
      Load({{"dataa2", "a.txt"}, {"datab2", "b.txt"}, {"datac2", "c.txt"}, {"data02", "d.txt"}});
  EXPECT_EQ(Think(id, "y", KIV_DATAA2), "found");
  EXPECT_EQ(Think(id, "y", KIV_DATAB2), "found");
  EXPECT_EQ(Think(id, "z", KIV_DATA02), "found");
  // A trailing blank keeps a remark from being the end marker.
  EXPECT_EQ(Think(id, "z", KIV_DATAC2), "{ENDOFDATA} ");
}

TEST_F(BlackBoxData, DataOfMarkersOnlyLeavesTheCharacterWithoutData) {
  struct Case {
    const char* key;
    std::vector<std::string> lines;
    bool loads;
  };
  const Case cases[] = {
      {"datac2", {"{PRIOR}", "{prior}"}, false},
      {"datac2", {"{ENDOFDATA}", "a", "b"}, false},
      {"datac2", {""}, true},  // an empty remark is an entry
      {"datac2", {"   "}, true},
      {"datab2", {"{PRIOR},-", "x"}, false},
      {"datab2", {"x", "", "   "}, false},  // short lines only
      {"datab2", {"(,broken"}, true},       // a faulty pattern still counts
      {"dataa1", {"{PRIOR},-,-", "a,b"}, false},
      {"dataa1", {"a,b,c"}, true},
      {"data01", {"{ENDOFDATA},x", "true,a"}, false},
      {"data01", {"false,a"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + (c.lines.empty() ? "" : c.lines.front()));
    File("only.txt", c.lines);
    EXPECT_EQ(TryLoad({{c.key, "only.txt"}}) > 0, c.loads);
  }
}

// ---------------------------------------------------------------------------
// Short lines and comma text

TEST_F(BlackBoxData, CommaTextFieldsOfPatternLines) {
  File("b.txt", {
                    "k1 k2,k3",                   // a blank splits: pattern k1, answer k2
                    "\"q1 q2\",spaced",           // quoted: the blank stays
                    "\"say \"\"hi\"\"\",quoted",  // doubled quotes stand for one
                    "\"k4\"k5,k6",                // text after the closing quote: a new field
                    " \t k7,lead",                // leading blanks and tabs skipped
                    "k8 , k9",                    // blanks around the comma
                    "w1,\"v 1, with comma\"",     // the answer quoted
                    "w2,v2,extra",                // fields beyond the kind's are ignored
                    "w3,",                        // a final comma adds no field: skipped
                    "w4, ",                       // neither do trailing blanks
                    "w5",                         // one field: skipped
                });
  int32_t id = Load({{"datab2", "b.txt"}});
  const std::pair<const char*, const char*> asks[] = {{"k1", "k2"},
                                                      {"q1", ""},
                                                      {"xq1 q2y", "spaced"},
                                                      {"say \"hi\"", "quoted"},
                                                      {"k4", "k5"},
                                                      {"k7", "lead"},
                                                      {"k8", "k9"},
                                                      {"w1", "v 1, with comma"},
                                                      {"w2", "v2"},
                                                      {"w3", ""},
                                                      {"w4", ""},
                                                      {"w5", ""}};
  for (const auto& [say, answer] : asks) {
    SCOPED_TRACE(say);
    EXPECT_EQ(Think(id, say, KIV_DATAB2), answer);
    Think(id, "-", 0);  // so that the next utterance is never a repetition
  }
}

TEST_F(BlackBoxData, CommaTextOfControlAndContextLines) {
  File("d.txt", {"false,no", "true,\"a, b\"", "true"});
  File("a.txt", {".* x,y,short", "\".*\",\"p q\",\"r, s\""});
  int32_t id = Load({{"data02", "d.txt"}, {"dataa2", "a.txt"}});
  EXPECT_EQ(Think(id, "", KIV_DATA02), "a, b");
  // «.* x,y,short» has four fields: patterns «.*» and «x», answer «y».
  EXPECT_EQ(Think(id, "x", KIV_DATAA2), "y");
  EXPECT_EQ(Think(id, "p q", KIV_DATAA2), "r, s");
}

TEST_F(BlackBoxData, RemarksAreWholeLines) {
  File("c.txt", {"そうなんだ, へえ、すごい"});
  File("q.txt", {"\"quoted\",  x\t y"});
  int32_t id = Load({{"datac1", "c.txt"}, {"datac2", "q.txt"}});
  EXPECT_EQ(Think(id, "", KIV_DATAC1), Ansi("そうなんだ, へえ、すごい"));
  EXPECT_EQ(Think(id, "", KIV_DATAC2), "\"quoted\",  x\t y");
}

TEST_F(BlackBoxData, DataFilesSplitAtEveryLineBreak) {
  struct Case {
    const char* name;
    std::string bytes;
    std::set<std::string> remarks;
  };
  const Case cases[] = {
      {"CR, LF and CR LF", "one\rtwo\nthree\r\nfour", {"one", "two", "three", "four"}},
      {"a final break adds no empty line", "one\r\ntwo\r\n", {"one", "two"}},
      {"a lone CR at the end", "one\r", {"one"}},
      {"NUL ends the text", std::string("one\r\n\0two\r\n", 11), {"one"}},
      {"blank lines in between are remarks", "one\r\n\r\ntwo", {"one", "", "two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.WriteBytes("c.txt", c.bytes);
    int32_t id = Load({{"datac2", "c.txt"}});
    EXPECT_EQ(Distinct(Spread(id, "", KIV_DATAC2, 120)), c.remarks);
  }
}

TEST_F(BlackBoxData, EmptyRemarkIsAnEntryWithTheEmptyAnswer) {
  File("c.txt", {"", "a"});
  int32_t id = Load({{"datac2", "c.txt"}});
  EXPECT_EQ(Distinct(Spread(id, "", KIV_DATAC2, 150)), (std::set<std::string>{"", "a"}));

  // In a once-only set the empty remark is used up like any other.
  File("c1.txt", {"", "a", "{PRIOR}", "b"});
  int32_t once = Load({{"datac1", "c1.txt"}});
  std::multiset<std::string> firstGroup = {Think(once, "", KIV_DATAC1),
                                           Think(once, "", KIV_DATAC1)};
  EXPECT_EQ(firstGroup, (std::multiset<std::string>{"", "a"}));
  EXPECT_EQ(Think(once, "", KIV_DATAC1), "b");
  EXPECT_EQ(Think(once, "", KIV_DATAC1), "");
}

// ---------------------------------------------------------------------------
// Priority groups and once-only sets

TEST_F(BlackBoxData, LaterGroupAnswersOnlyWhenNoEarlierEntryMatches) {
  File("b.txt", {"nomatch,n1", "zzz,n2", "{PRIOR},-", "x,a", "x,b", "{PRIOR},-", "x,late"});
  int32_t id = Load({{"datab2", "b.txt"}});
  std::vector<std::string> answers = Spread(id, "x", KIV_DATAB2, 200);
  EXPECT_EQ(Distinct(answers), (std::set<std::string>{"a", "b"}));
  // Both candidates have the same chance: neither takes three quarters.
  long a = std::count(answers.begin(), answers.end(), "a");
  EXPECT_GT(a, 50);
  EXPECT_LT(a, 150);
}

TEST_F(BlackBoxData, FilesOfOneListJoinTheirBoundaryGroups) {
  File("f1.txt", {"x,a"});
  File("f2.txt", {"x,b", "{PRIOR},-", "x,c"});
  int32_t id = Load({{"datab2", "f1.txt f2.txt"}});
  EXPECT_EQ(Distinct(Spread(id, "x", KIV_DATAB2, 150)), (std::set<std::string>{"a", "b"}));
}

TEST_F(BlackBoxData, OnceOnlySetsHandOutEachEntryOnceThenFallThrough) {
  File("d.txt", {"true,a", "true,b", "true,c", "{PRIOR},-", "true,d"});
  File("a.txt", {".*,x,a", ".*,x,b", ".*,x,c", "{PRIOR},-,-", ".*,x,d"});
  File("b.txt", {"x,a", "x,b", "x,c", "{PRIOR},-", "x,d"});
  File("c.txt", {"a", "b", "c", "{PRIOR}", "d"});
  struct Case {
    const char* key;
    const char* file;
    int32_t flags;
  };
  const Case cases[] = {{"data01", "d.txt", KIV_DATA01},
                        {"dataa1", "a.txt", KIV_DATAA1},
                        {"datab1", "b.txt", KIV_DATAB1},
                        {"datac1", "c.txt", KIV_DATAC1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    int32_t id = Load({{c.key, c.file}});
    std::set<std::string> group;
    for (int i = 0; i < 3; ++i) group.insert(Think(id, "x", c.flags));
    EXPECT_EQ(group, (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Think(id, "x", c.flags), "d");
    EXPECT_EQ(Think(id, "x", c.flags), "");
    EXPECT_EQ(Think(id, "x", c.flags), "");
    // A fresh load starts with every entry available again.
    int32_t again = Load({{c.key, c.file}});
    EXPECT_NE(Think(again, "x", c.flags), "");
  }
}

TEST_F(BlackBoxData, ReusableSetsNeverRunOut) {
  File("d.txt", {"true,a"});
  File("a.txt", {".*,x,a"});
  File("b.txt", {"x,a"});
  File("c.txt", {"a"});
  int32_t id =
      Load({{"data02", "d.txt"}, {"dataa2", "a.txt"}, {"datab2", "b.txt"}, {"datac2", "c.txt"}});
  for (int32_t flags : {KIV_DATA02, KIV_DATAA2, KIV_DATAB2, KIV_DATAC2}) {
    SCOPED_TRACE(flags);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Think(id, "x", flags), "a");
  }
}

TEST_F(BlackBoxData, AUsedEntryOfTheFirstGroupLetsTheNextGroupAnswer) {
  File("b.txt", {"x,first", "y,other", "{PRIOR},-", "x,second"});
  int32_t id = Load({{"datab1", "b.txt"}});
  EXPECT_EQ(Think(id, "x", KIV_DATAB1), "first");
  EXPECT_EQ(Think(id, "x", KIV_DATAB1), "second");
  // The unused «y» entry still keeps its group ahead of later ones.
  EXPECT_EQ(Think(id, "y", KIV_DATAB1), "other");
  EXPECT_EQ(Think(id, "x", KIV_DATAB1), "");
}

TEST_F(BlackBoxData, RemarkSetsShareTheirTurnByWhatIsLeft) {
  File("c1.txt", {"one-a", "one-b", "one-c"});
  File("c2.txt", {"two"});
  int32_t id = Load({{"datac1", "c1.txt"}, {"datac2", "c2.txt"}});
  std::vector<std::string> answers = Spread(id, "", KIV_DATAC1 | KIV_DATAC2, 150);
  std::multiset<std::string> seen(answers.begin(), answers.end());
  for (const char* once : {"one-a", "one-b", "one-c"}) EXPECT_EQ(seen.count(once), 1u) << once;
  EXPECT_EQ(seen.count("two"), answers.size() - 3);
  // The once-only set alone, used up, answers nothing and its partner is not
  // asked in its place.
  EXPECT_EQ(Think(id, "", KIV_DATAC1), "");
}

// ---------------------------------------------------------------------------
// Control conditions

TEST_F(BlackBoxData, ControlConditionsMatchOnlyWhenTheyExpandToTrue) {
  struct Case {
    std::string condition;
    bool matches;
  };
  const Case cases[] = {
      {"true", true},
      {"True", true},
      {"ＴＲＵＥ", true},
      {"ｔｒｕｅ", true},
      {"{NOT:FALSE}", true},
      {"{not:false}", true},  // conditions are normalised before they run
      {"{NOT:TRUE}", false},
      {"{EQabc|ＡＢＣ}", true},
      {"{IFTRUEtrue|x}", true},
      {"{EQ#|[0-9]}", true},  // «#» already stands for a digit class
      {"{EQ\\#|#}", false},   // «\#» is a plain number sign
      {"{LIKE12|^##$}", true},
      {"false", false},
      {"1", false},
      {Quoted("TRUE "), false},
      {Quoted(" TRUE"), false},
      {"TRUEX", false},
      {"{COUNT01++}", false},
      {"{FLAG01}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    File("d.txt", {c.condition + ",hit"});
    int32_t id = Load({{"data02", "d.txt"}});
    EXPECT_EQ(Think(id, "anything", KIV_DATA02), c.matches ? "hit" : "");
  }
}

TEST_F(BlackBoxData, FlagConditionFollowsTheFlag) {
  File("d.txt", {"{flag01},on"});
  int32_t id = Load({{"data02", "d.txt"}});
  EXPECT_EQ(Think(id, "x", KIV_DATA02), "");
  Expand(id, "{FLAG01:TRUE}");
  EXPECT_EQ(Think(id, "x", KIV_DATA02), "on");
  Expand(id, "{FLAG01!}");
  EXPECT_EQ(Think(id, "y", KIV_DATA02), "");
}

TEST_F(BlackBoxData, ConditionsRunNormalised) {
  // The stored text is upper-cased with the rest of the condition.
  File("d.txt", {"{memo01:abc}false,x", "{memo02:ｘｙｚ}{NOT:FALSE},y"});
  int32_t id = Load({{"data02", "d.txt"}});
  EXPECT_EQ(Think(id, "q", KIV_DATA02), "");  // the remnants spoil both conditions
  EXPECT_EQ(Expand(id, "{MEMO01}/{MEMO02}"), "ABC/XYZ");
}

TEST_F(BlackBoxData, ConditionsSeeTheNormalisedUtterance) {
  File("d.txt", {"{LIKE{OPERATEMESSAGE}|#},digit", "{EQ{OPERATEMESSAGE}|HELLO},hello"});
  int32_t id = Load({{"data02", "d.txt"}});
  EXPECT_EQ(Think(id, "abc１", KIV_DATA02), "digit");
  EXPECT_EQ(Think(id, "abc", KIV_DATA02), "");
  EXPECT_EQ(Think(id, "ｈｅｌｌｏ", KIV_DATA02), "hello");
}

TEST_F(BlackBoxData, ConditionEffectsHappenInOrderAndOnlyAsFarAsTheWalkGoes) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> calls;  // answer, trace after
  };
  const std::string prior = "{PRIOR},-";
  const Case cases[] = {
      {"first group wins",
       {Tracing("A", false) + ",a", Tracing("B", true) + ",b", prior, Tracing("C", true) + ",c"},
       {{"b", "AB"}, {"b", "ABAB"}}},
      {"first group empty",
       {Tracing("A", false) + ",a", prior, Tracing("B", false) + ",b", prior,
        Tracing("C", true) + ",c", Tracing("D", false) + ",d", prior, Tracing("E", true) + ",e"},
       {{"c", "ABCD"}}},
      {"every candidate of the group is asked",
       {Tracing("A", true) + ",a", Tracing("B", true) + ",a"},
       {{"a", "AB"}}},
      {"nothing matches",
       {Tracing("A", false) + ",a", prior, Tracing("B", false) + ",b"},
       {{"", "AB"}, {"", "ABAB"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File("d.txt", c.lines);
    int32_t id = Load({{"data02", "d.txt"}});
    for (const auto& [answer, trace] : c.calls) {
      EXPECT_EQ(Think(id, "x", KIV_DATA02), answer);
      EXPECT_EQ(Expand(id, "{MEMO01}"), trace);
    }
  }
}

TEST_F(BlackBoxData, UsedControlEntriesAreNoLongerAsked) {
  File("d.txt", {Tracing("A", true) + ",a", "{PRIOR},-", Tracing("B", true) + ",b"});
  int32_t id = Load({{"data01", "d.txt"}});
  const std::pair<const char*, const char*> calls[] = {{"a", "A"}, {"b", "AB"}, {"", "AB"}};
  for (const auto& [answer, trace] : calls) {
    EXPECT_EQ(Think(id, "x", KIV_DATA01), answer);
    EXPECT_EQ(Expand(id, "{MEMO01}"), trace);
  }
}

TEST_F(BlackBoxData, SecondControlSetIsAskedOnlyWhenTheFirstIsSilent) {
  File("d1.txt", {Tracing("A", true) + ",one"});
  File("d2.txt", {Tracing("B", true) + ",two"});
  int32_t id = Load({{"data01", "d1.txt"}, {"data02", "d2.txt"}});
  EXPECT_EQ(Think(id, "x", KIV_CONTROL_DATA), "one");
  EXPECT_EQ(Expand(id, "{MEMO01}"), "A");
  EXPECT_EQ(Think(id, "x", KIV_CONTROL_DATA), "two");
  EXPECT_EQ(Expand(id, "{MEMO01}"), "AB");
  // Without the control bits no condition runs at all.
  EXPECT_EQ(Think(id, "x", KIV_ALL_DATA & ~KIV_CONTROL_DATA), "");
  EXPECT_EQ(Expand(id, "{MEMO01}"), "AB");
}

TEST_F(BlackBoxData, ControlAnswersKeepTheirTags) {
  File("d.txt", {"true,{MEMO05}は{COUNT01}"});
  int32_t id = Load({{"data02", "d.txt"}});
  EXPECT_EQ(Think(id, "", KIV_DATA02), Ansi("{MEMO05}は{COUNT01}"));
}

// ---------------------------------------------------------------------------
// Data set A and the last answer

TEST_F(BlackBoxData, ContextAnswersFollowTheLastAnswer) {
  File("a.txt", {"天気,晴,よかったね", "天気,ｙｅｓ,そうなの"});
  File("b.txt", {"天気,天気はどう？", "晴,晴れか"});
  int32_t id = Load({{"dataa2", "a.txt"}, {"datab2", "b.txt"}});
  const int32_t flags = KIV_DATAA2 | KIV_DATAB2;
  EXPECT_EQ(Think(id, "晴れ", flags), Ansi("晴れか"));  // no last answer yet
  EXPECT_EQ(Think(id, "天気", flags), Ansi("天気はどう？"));
  EXPECT_EQ(Think(id, "今日は晴れ", flags), Ansi("よかったね"));
  EXPECT_EQ(Think(id, "晴れだよ", flags), Ansi("晴れか"));  // the last answer moved on
  Think(id, "天気", flags);
  EXPECT_EQ(Think(id, "yes!", flags), Ansi("そうなの"));
}

TEST_F(BlackBoxData, LastAnswerStartsAndFallsBackEmpty) {
  File("a.txt", {"^$,x,empty", "^.+$,x,some"});
  File("c.txt", {"remark"});
  int32_t id = Load({{"dataa2", "a.txt"}, {"datac2", "c.txt"}});
  EXPECT_EQ(Think(id, "x", KIV_DATAA2), "empty");
  EXPECT_EQ(Think(id, "x", KIV_DATAA2), "some");
  EXPECT_EQ(Think(id, "nothing answers this", 0), "");
  EXPECT_EQ(Think(id, "x", KIV_DATAA2), "empty");
  // Set whatever the selection: a remark alone becomes the last answer.
  EXPECT_EQ(Think(id, "q", KIV_DATAC2), "remark");
  EXPECT_EQ(Think(id, "x", KIV_DATAA2), "some");
}

TEST_F(BlackBoxData, LastAnswerIsTheRawAnswerNormalised) {
  File("b.txt", {"q1,\"{memo01}ok ｙｅｓ\""});
  File("a.txt", {Quoted("^\\{MEMO01\\}OK YES$") + ",q2,raw"});
  int32_t id = Load({{"datab2", "b.txt"}, {"dataa2", "a.txt"}});
  EXPECT_EQ(Think(id, "q1", KIV_DATAB2), Ansi("{memo01}ok ｙｅｓ"));
  EXPECT_EQ(Think(id, "q2", KIV_DATAA2), "raw");
}

TEST_F(BlackBoxData, ContextAnswerWinsOverPatternAnswers) {
  File("a.txt", {".*,x,context"});
  File("b.txt", {"x,plain"});
  int32_t id = Load({{"dataa1", "a.txt"}, {"datab2", "b.txt"}});
  EXPECT_EQ(Think(id, "x"), "context");
  EXPECT_EQ(Think(id, "x"), "plain");  // A1 used up
}

TEST_F(BlackBoxData, FaultyPatternsNeverMatchButTheSetAnswers) {
  File("a.txt", {"(,x,bad-last", ".*,(,bad-input", ".*,x,good"});
  File("b.txt", {"(x,bad", "[x,bad", "x\\,bad", "x,good"});
  int32_t id = Load({{"dataa2", "a.txt"}, {"datab2", "b.txt"}});
  for (int32_t flags : {KIV_DATAA2, KIV_DATAB2}) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(Distinct(Spread(id, "(x[x\\", flags, 40)), std::set<std::string>{"good"});
  }
}

// ---------------------------------------------------------------------------
// Markers of the utterance as patterns see them

TEST_F(BlackBoxData, PatternsSeeTheUtteranceMarkersUpperCased) {
  File("b.txt", {"\\{NOTHINGSAID\\},silent", "\\{REPEATED\\}$,again", "{PRIOR},-", "hi,hello"});
  int32_t id = Load({{"datab2", "b.txt"}});
  EXPECT_EQ(Think(id, "", KIV_DATAB2), "silent");
  EXPECT_EQ(Think(id, "", KIV_DATAB2), "silent");
  EXPECT_EQ(Think(id, "hi", KIV_DATAB2), "hello");
  EXPECT_EQ(Think(id, "hi", KIV_DATAB2), "again");
}

// ---------------------------------------------------------------------------
// Enciphered data files

TEST_F(BlackBoxData, EncipheredFilesOfEveryKind) {
  struct Case {
    const char* key;
    std::vector<std::string> lines;
    int32_t flags;
    const char* say;
    const char* answer;
  };
  const Case cases[] = {
      {"data02", {"true,こんにちは"}, KIV_DATA02, "", "こんにちは"},
      {"dataa2", {"^$,天気,晴れです"}, KIV_DATAA2, "天気は？", "晴れです"},
      {"datab2", {"天気,晴れ", "\"a b\",\"c, d\""}, KIV_DATAB2, "今日の天気", "晴れ"},
      {"datab2", {"天気,晴れ", "\"a b\",\"c, d\""}, KIV_DATAB2, "A B", "c, d"},
      {"datac2", {"そうなんだ, へえ"}, KIV_DATAC2, "", "そうなんだ, へえ"},
  };
  const char* keys[] = {"secret", "秘密の鍵", "a much longer key than any of these lines", "(((<",
                        "x"};
  for (const Case& c : cases) {
    for (const char* key : keys) {
      SCOPED_TRACE(std::string(c.key) + " key " + key);
      dir.WriteBytes("e.txt", EncipheredFile(c.lines, Ansi(key)));
      int32_t id = Load({{c.key, "e.txt"}});
      EXPECT_EQ(Think(id, c.say, c.flags), Ansi(c.answer));
    }
  }
}

TEST_F(BlackBoxData, EncipheredHeaderVariants) {
  // The header is recognised by its first nine letters in any case.
  dir.WriteBytes("caps.txt", EncipheredFile({"x,caps"}, "key", "ENCRYPTED"));
  dir.WriteBytes("mixed.txt", EncipheredFile({"x,mixed"}, "key", "Encrypted"));
  // An empty file key leaves the lines as they are.
  dir.WriteBytes("nokey.txt", "encrypted\r\nx,plain\r\n");
  int32_t id = Load({{"datab1", "caps.txt mixed.txt nokey.txt"}});
  std::set<std::string> answers;
  for (int i = 0; i < 3; ++i) answers.insert(Think(id, "x", KIV_DATAB1));
  EXPECT_EQ(answers, (std::set<std::string>{"caps", "mixed", "plain"}));
  EXPECT_EQ(Think(id, "x", KIV_DATAB1), "");
}

TEST_F(BlackBoxData, EncipheredFileOfTheHeaderAloneHoldsNoEntries) {
  dir.WriteBytes("h.txt", "encrypted" + Encipher("key", kHeaderKey) + "\r\n");
  EXPECT_EQ(TryLoad({{"datac2", "h.txt"}}), 0);
  dir.WriteBytes("h2.txt", "encrypted\r\n");
  EXPECT_EQ(TryLoad({{"datac2", "h2.txt"}}), 0);
}

TEST_F(BlackBoxData, EncipheredMarkersAndPlainFilesMix) {
  dir.WriteBytes("e.txt",
                 EncipheredFile({"x,e1", "{prior},-", "x,e2", "{ENDOFDATA},-", "x,lost"}, "キー"));
  File("p.txt", {"x,p1"});
  // The plain file after the enciphered one joins its last group.
  int32_t id = Load({{"datab1", "e.txt p.txt"}});
  EXPECT_EQ(Think(id, "x", KIV_DATAB1), "e1");
  std::set<std::string> rest = {Think(id, "x", KIV_DATAB1), Think(id, "x", KIV_DATAB1)};
  EXPECT_EQ(rest, (std::set<std::string>{"e2", "p1"}));
  EXPECT_EQ(Think(id, "x", KIV_DATAB1), "");
}

TEST_F(BlackBoxData, ALineStartingLikeTheHeaderLaterIsOrdinary) {
  File("b.txt", {"x,plain", "encrypted,\"still plain\""});
  int32_t id = Load({{"datab2", "b.txt"}});
  EXPECT_EQ(Think(id, "x", KIV_DATAB2), "plain");
  EXPECT_EQ(Think(id, "encrypted", KIV_DATAB2), "still plain");
}

// ---------------------------------------------------------------------------
// The pattern dialect, through data set B and through the LIKE tag

struct PatternCase {
  std::string pattern;
  std::string text;  // CR LF becomes {BR} inside LIKE
  bool matches;
  bool viaLike = true;  // false when LIKE cannot carry the text
  bool viaData = true;  // false when Think would mark the utterance
};

const PatternCase kPatterns[] = {
    // literals; one double-byte character is one character
    {"abc", "xxabcxx", true},
    {"abc", "ab c", false},
    {"こんにちは", "みんな、こんにちは！", true},
    {"ソ", "ソ", true},  // its second byte is the value of a backslash
    {"表示", "表示する", true},
    {"ソ#", "ソ1", true},
    {"ソ#", "ソ#", false},
    // normalised matching
    {"ｈｅｌｌｏ", "Hello", true},
    {"hello", "ＨＥＬＬＯ", true},
    {"ＡＢＣ１", "abc1", true},
    {"a　b", "A B", true},
    {"元気？", "元", true},  // «？» becomes «?», a repetition
    {"カナ", "ｶﾅ", false},   // no kana folding
    {"犬｜猫", "猫", true},  // full-width metacharacters act once normalised
    {"^（ab）＋$", "abab", true},
    {"a．c", "abc", true},
    {"［0-9］", "x7", true},
    {"a,b", "xa,by", true},
    {"\"", "”", true},
    // any character
    {"a.c", "abc", true},
    {"a.c", "aあc", true},
    {"a.c", "ac", false},
    {"^.$", "あ", true},
    {"^..$", "あ", false},
    // classes
    {"[abc]", "xbx", true},
    {"[abc]", "xyz", false},
    {"^[a-c]+$", "abcba", true},
    {"^[a-c]+$", "abcd", false},
    {"[]x]", "]", true},
    {"[]x]", "y", false},
    {"^[]x]$", "x", true},
    {"[a-]", "-", true},
    {"^[a-]$", "b", false},
    {"[あ-お]", "う", true},
    {"[あ-お]", "か", false},
    {"[^0-9]", "123", false},
    {"[^0-9]", "12a", true},
    {"[^あ]", "あ", false},
    {"[亜-熙]", "語", true},  // ranges run over code page 932 codes
    {"[一-龠]", "愛", false},
    {"[^一-龠]", "愛", true},
    {"[話-腕]", "話", true},
    {"[\\104237-\\114162]", "話", true},
    {"^[^]x]$", "]", false},
    {"^[^]x]$", "y", true},
    {"[0-9][0-9]", "a1b2", false},
    // alternation and groups
    {"cat|dog", "hotdog", true},
    {"cat|dog", "cow", false},
    {"^(ab|cd)+$", "abcdab", true},
    {"^(ab|cd)+$", "abca", false},
    {"犬|猫", "猫です", true},
    // repetition
    {"ab*c", "ac", true},
    {"ab*c", "abbbc", true},
    {"ab+c", "ac", false},
    {"ab+c", "abbc", true},
    {"ab?c", "ac", true},
    {"ab?c", "abc", true},
    {"^ab?c$", "abbc", false},
    {"^(ab)+c", "ababc", true},
    {"^(ab)+c", "aabc", false},
    {"^あ+$", "あああ", true},
    // anchors, also around line breaks
    {"^abc", "abcd", true},
    {"^abc", "xabc", false},
    {"abc$", "xabc", true},
    {"abc$", "abcx", false},
    {"^$", "", true, true, false},
    {"^$", "a", false},
    {"^cd", "ab\r\ncd", true},
    {"ab$", "ab\r\ncd", true},
    {"^ab$", "xab\r\ncd", false},
    // escapes
    {"a\\.c", "abc", false},
    {"a\\.c", "a.c", true},
    {"\\(x\\)", "(x)", true},
    {"1\\+1", "1+1", true},
    {"1\\+1", "11", false},
    {"\\[a\\]", "[a]", true},
    {"a\\|b", "a|b", true, false, true},
    {"a\\|b", "a", false},
    {"\\^", "x^y", true},
    {"x\\$", "x$", true},
    {"a\\*", "aaa", false},
    {"\\\\", "a\\b", true},
    {"\\?", "x?", true},
    // escape letters arrive upper-cased and then stand for themselves
    {"\\t", "t", true},
    {"\\n", "n", true},
    {"\\x41", "x41", true},
    {"\\x41", "A", false},
    // octal character codes (code page 932 codes)
    {"\\101", "a", true},
    {"\\101", "b", false},
    {"a\\11b", "a\tb", true},
    {"\\101240", "あ", true},
    // the digit wildcard
    {"#時", "3時です", true},
    {"#時", "１２時", true},
    {"#時", "何時", false},
    {"\\#1", "#1", true},
    {"\\#1", "＃１", true},
    {"\\#1", "11", false},
    {"＃時", "5時", true},
    {"￥＃1", "#1", true},
    {"￥＃1", "11", false},
    {"##-", "電話03-1234", true},
    // malformed patterns never match
    {"(ab", "(ab", false},
    {"[ab", "[ab", false},
    {"ab\\", "ab\\", false},
};

std::string LikeText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      out += "{BR}";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST_F(BlackBoxData, PatternDialectThroughTheLikeTag) {
  File("c.txt", {"x"});
  int32_t id = Load({{"datac2", "c.txt"}});
  for (const PatternCase& c : kPatterns) {
    if (!c.viaLike) continue;
    std::string script = "{LIKE" + LikeText(c.text) + "|" + c.pattern + "}";
    SCOPED_TRACE(script);
    EXPECT_EQ(Expand(id, script), c.matches ? "True" : "False");
  }
}

TEST_F(BlackBoxData, PatternDialectThroughUtterancePatterns) {
  for (const PatternCase& c : kPatterns) {
    if (!c.viaData) continue;
    SCOPED_TRACE("pattern «" + c.pattern + "» text «" + c.text + "»");
    File("b.txt", {Quoted(c.pattern) + ",hit"});
    int32_t id = Load({{"datab2", "b.txt"}});
    EXPECT_EQ(Think(id, c.text, KIV_DATAB2), c.matches ? "hit" : "");
  }
}

// All the patterns side by side in one once-only set: asking the same text
// until the set falls silent names every entry that matches it, so one entry
// answers exactly as it does alone, whatever its neighbours.
TEST_F(BlackBoxData, PatternDialectAmongManyPatterns) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < std::size(kPatterns); ++i) {
    lines.push_back(Quoted(kPatterns[i].pattern) + ",r" + std::to_string(i));
  }
  File("b.txt", lines);
  for (size_t i = 0; i < std::size(kPatterns); ++i) {
    const PatternCase& c = kPatterns[i];
    if (!c.viaData) continue;
    SCOPED_TRACE("pattern «" + c.pattern + "» text «" + c.text + "»");
    int32_t id = Load({{"datab1", "b.txt"}});
    std::set<std::string> named;
    for (size_t n = 0; n <= std::size(kPatterns); ++n) {
      std::string answer = Think(id, c.text, KIV_DATAB1);
      if (answer.empty()) break;
      EXPECT_TRUE(named.insert(answer).second) << "answered twice: " << answer;
      Think(id, "-", 0);  // keeps the next utterance from being a repetition
    }
    EXPECT_EQ(named.count(std::string("r").append(std::to_string(i))) == 1, c.matches);
    Lib().UnloadCharacter(id);
  }
}

}  // namespace
