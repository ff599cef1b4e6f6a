// The data file frame shared by all kinds: markers, the end of data, comma
// text, the kind C line rules, enciphered and missing files.
#include <gtest/gtest.h>

#include <cctype>

#include "Data/TessalData0.h"
#include "Data/TessalDataA.h"
#include "Data/TessalDataB.h"
#include "Data/TessalDataC.h"
#include "DataTestSupport.h"
#include "Errors.h"
#include "Utils/Crypt.h"

namespace kiv {
namespace {

using test::Ansi;
using test::DataFiles;
using test::U;
using test::Utf8;

// Second constructor argument of every set built here; it ignores its input and always hands back
// the text False, so no result depends on what is asked of it.
std::u16string Never(const std::u16string&) { return u"False"; }

// Texts of the first fields as stored, one per entry, for each kind.
std::vector<std::u16string> Keys(const TTessalData0& set) {
  // The four overloads differ only in the field they read, which lets the CheckFrame template call
  // Keys for any kind. Priority markers are entries too, so they appear in the result at their
  // place in load order.
  std::vector<std::u16string> out;
  for (const auto& d : set.Data()) out.push_back(d.Condition);
  return out;
}
std::vector<std::u16string> Keys(const TTessalDataA& set) {
  std::vector<std::u16string> out;
  for (const auto& d : set.Data()) out.push_back(d.LastPattern);
  return out;
}
std::vector<std::u16string> Keys(const TTessalDataB& set) {
  std::vector<std::u16string> out;
  for (const auto& d : set.Data()) out.push_back(d.InputPattern);
  return out;
}
std::vector<std::u16string> Keys(const TTessalDataC& set) {
  std::vector<std::u16string> out;
  for (const auto& d : set.Data()) out.push_back(d.Answer);
  return out;
}

// Keys lists markers as well as ordinary entries, whereas Available counts only the ordinary ones.
// The lines "a,b,c", "{PRIOR},-,-", "d,e,f" therefore give three keys but an Available of 2.
struct TFrameCase {
  const char* Name;
  std::vector<std::string> Lines;
  std::vector<std::string> Keys;  // first fields as stored
  int32_t Available;
};

template <class TSet>
void CheckFrame(const std::vector<TFrameCase>& cases) {
  // Folder and set are created anew for each case, so entries cannot add up from one case to the
  // next as they do when one set loads several files.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    DataFiles files;
    TSet set(true, Never);
    set.LoadFromFile(files.Write("d.txt", c.Lines));
    std::vector<std::u16string> expected;
    for (const auto& k : c.Keys) expected.push_back(U(k));
    EXPECT_EQ(Keys(set), expected);
    EXPECT_EQ(set.Available(), c.Available);
  }
}

TEST(DataFileFrame, ControlMarkersAndShortLines) {
  // Kind 0 needs two fields, so a lone "{PRIOR}" is dropped as too short, and so is "{PRIOR},"
  // because a final comma opens no further field. Blanks around an unquoted marker vanish, but
  // inside quotes they stay: "{PRIOR} " no longer equals the marker and counts as an ordinary
  // entry, hence Available 1 beside three real markers. A bare # is stored as [0-9], an escaped
  // one as a plain #.
  CheckFrame<TTessalData0>({
      {"markers in every spelling",
       {"{prior},x", "｛ＰＲＩＯＲ｝,x", "{PRIOR},-"},
       {"{PRIOR}", "{PRIOR}", "{PRIOR}"},
       0},
      {"marker alone is a short line", {"a,1", "{PRIOR}", "b,2"}, {"A", "B"}, 2},
      {"a final comma adds no field", {"{PRIOR},", "{PRIOR}, ", "a,1"}, {"A"}, 1},
      {"quoted, blank-padded and tab-separated markers",
       {"\"{PRIOR}\",x", "  {prior} , x", "{Prior}\tx", "\"{PRIOR} \",x"},
       {"{PRIOR}", "{PRIOR}", "{PRIOR}", "{PRIOR} "},
       1},
      {"an empty field before the comma", {",1", "\"\",2"}, {"", ""}, 2},
      {"end of data in any spelling", {"a,1", "{endofdata},x", "b,2"}, {"A"}, 1},
      {"end of data alone does nothing", {"a,1", "{ENDOFDATA}", "b,2"}, {"A", "B"}, 2},
      {"digit wildcard in conditions", {"#,1", "\\#,2"}, {"[0-9]", "#"}, 2},
      {"blank and empty lines", {"", "   ", "x,1"}, {"X"}, 1},
  });
}

TEST(DataFileFrame, PatternKindsNeedTheirFields) {
  // An unquoted blank separates fields just as a comma does: "a b,c" has the pattern A, and only
  // quotes keep "A B" together. The first line is lost for want of a second field, while
  // "{prior},-" is kept and stored in capitals.
  CheckFrame<TTessalDataB>({
      {"marker needs a second field",
       {"{PRIOR}", "a,1", "{prior},-", "b,2"},
       {"A", "{PRIOR}", "B"},
       2},
      {"blank splits fields", {"a b,c"}, {"A"}, 1},
      {"quoted field keeps blanks", {"\"a b\",c"}, {"A B"}, 1},
  });
  // Kind A asks for three fields, so "{PRIOR},x", a valid marker for kinds 0 and B, is dropped
  // here.
  CheckFrame<TTessalDataA>({
      {"two fields are too few", {"{PRIOR},x", "a,b", "a,b,c"}, {"A"}, 1},
      {"marker with three fields", {"a,b,c", "{PRIOR},-,-", "d,e,f"}, {"A", "{PRIOR}", "D"}, 2},
      {"end of data", {"a,b,c", "{ENDOFDATA},-,-", "d,e,f"}, {"A"}, 1},
  });
}

TEST(DataFileFrame, KindCTakesWholeLines) {
  // No splitting and no folding takes place: "a" stays in lower case and an empty line is an
  // answer. Only a line that is a marker as a whole is recognised, in any case or width, so
  // "{PRIOR} " with its trailing blank is an ordinary answer. "{EndOfData}" works alone here,
  // since no second field is required.
  CheckFrame<TTessalDataC>({
      {"comma and blank belong to the answer",
       {"そうなんだ, へえ、すごい"},
       {"そうなんだ, へえ、すごい"},
       1},
      {"markers", {"a", "{prior}", "b", "｛ＰＲＩＯＲ｝"}, {"a", "{PRIOR}", "b", "{PRIOR}"}, 2},
      {"trailing blank makes an entry", {"{PRIOR} "}, {"{PRIOR} "}, 1},
      {"empty line is an entry", {"", "a"}, {"", "a"}, 2},
      {"end of data", {"a", "{EndOfData}", "b"}, {"a"}, 1},
  });
}

// Files as other editors write them: any line break, no final break, a NUL
// byte, double-byte characters whose second byte is a reverse solidus.
TEST(DataFileFrame, RawBytesOfFilesWrittenElsewhere) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Lines;  // kind C entries, one per line
  };
  // CR LF counts as one break, but LF CR as two, which puts an empty entry between a and b. A
  // final break closes the last line without opening another: "b\n\n" yields b and one empty
  // entry, not two. The NUL is appended separately because a string literal would be cut short at
  // it; c and d after it are never loaded.
  const std::vector<TCase> cases = {
      {"LF only", "a\nb\n", {"a", "b"}},
      {"CR only", "a\rb\r", {"a", "b"}},
      {"no final break", "a\r\nb", {"a", "b"}},
      {"empty lines kept", "a\r\n\r\nb\n\n", {"a", "", "b", ""}},
      {"LF then CR are two breaks", "a\n\rb", {"a", "", "b"}},
      {"NUL ends the text", std::string("a\nb", 3) + std::string(1, '\0') + "c\nd", {"a", "b"}},
      {"second byte 0x5C", Ansi("ソ\\表,能") + "\r\n", {"ソ\\表,能"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    DataFiles files;
    // Written as raw bytes, because the breaks themselves are under test and must reach the file
    // unchanged.
    files.Dir().WriteBytes("c.txt", c.Bytes);
    TTessalDataC set(false, Never);
    set.LoadFromFile(files.Path("c.txt"));
    std::vector<std::u16string> expected;
    for (const auto& l : c.Lines) expected.push_back(U(l));
    EXPECT_EQ(Keys(set), expected);
  }
  // The same bytes through the comma-text kinds: a tab separates fields, and
  // the digit wildcard after ソ is not escaped by its second byte.
  DataFiles files;
  // The leading tab yields no empty field, so the first line has the pattern ソ#, the answer 表 and
  // a spare x. In the second line the reverse solidus is a character of its own and does escape
  // the #. The CR starts the third line, whose full-width ａ is stored as A.
  files.Dir().WriteBytes("b.txt", Ansi("\tソ#\t表,x\nソ\\#,y\rａ,z"));
  TTessalDataB set(false, Never);
  set.LoadFromFile(files.Path("b.txt"));
  EXPECT_EQ(Keys(set), (std::vector<std::u16string>{U("ソ[0-9]"), U("ソ#"), u"A"}));
  EXPECT_EQ(Utf8(set.Answer(test::Said("ソ7"))), "表");
  // The first entry wants a digit after ソ, so only the escaped pattern can match here.
  EXPECT_EQ(set.Answer(test::Said("ソ#")), u"y");
}

TEST(DataFileFrame, CommaTextFieldsOfKindB) {
  DataFiles files;
  TTessalDataB set(false, Never);
  set.LoadFromFile(files.Write("b.txt", {"a b,c", "x,,y", "\"p,q\",\"say \"\"hi\"\"\""}));
  // Stops the test if a line was lost, since the checks below index all three entries.
  ASSERT_EQ(set.Data().size(), 3u);
  // The answer is the second field; the left-over third is ignored. An empty second field, as in
  // "x,,y", still makes a valid entry with an empty answer.
  EXPECT_EQ(set.Data()[0].Answer, u"b");  // «a b,c» is «a», «b», «c»
  EXPECT_EQ(set.Data()[1].Answer, u"");
  EXPECT_EQ(set.Data()[2].InputPattern, u"P,Q");
  EXPECT_EQ(set.Data()[2].Answer, u"say \"hi\"");
}

TEST(DataFileFrame, AnswersAreStoredAsWritten) {
  DataFiles files;
  TTessalDataB set(false, Never);
  // Folding to half-width capitals applies to the pattern alone. The answer keeps its full-width
  // letters and its {user} placeholder untouched.
  set.LoadFromFile(files.Write("b.txt", {"ｈｅｌｌｏ,Ｈｅｌｌｏ{user}さん"}));
  EXPECT_EQ(set.Data()[0].InputPattern, u"HELLO");
  EXPECT_EQ(Utf8(set.Answer(test::Said("hello"))), "Ｈｅｌｌｏ{user}さん");
}

TEST(DataFileFrame, EndOfDataEndsOneFileOnly) {
  DataFiles files;
  TTessalData0 set(false, Never);
  // The end marker needs its second field to count for kind 0. It hides "b,2" but leaves no state
  // behind, so the next file is read in full and appended.
  set.LoadFromFile(files.Write("1.txt", {"a,1", "{ENDOFDATA},x", "b,2"}));
  set.LoadFromFile(files.Write("2.txt", {"c,3"}));
  EXPECT_EQ(Keys(set), (std::vector<std::u16string>{u"A", u"C"}));
  EXPECT_EQ(set.Available(), 2);
}

TEST(DataFileFrame, MissingFileChangesNothing) {
  DataFiles files;
  TTessalDataB set(true, Never);
  set.LoadFromFile(files.Write("b.txt", {"a,1"}));
  // A file that does not exist raises nothing, unlike one that exists but fails while being read.
  set.LoadFromFile(files.Path("missing.txt"));
  EXPECT_EQ(set.Data().size(), 1u);
  EXPECT_EQ(set.Available(), 1);
}

#ifdef __linux__
// A file that exists but cannot be read (as any user): the error travels on
// and the entries of earlier files stay.
TEST(DataFileFrame, UnreadableFileRaisesAndKeepsEarlierEntries) {
  DataFiles files;
  TTessalDataB set(true, Never);
  set.LoadFromFile(files.Write("b.txt", {"a,1"}));
  // This file can be opened, but reading from its start fails because address 0 is not mapped.
  // Removing read permission instead would not stop root.
  EXPECT_THROW(set.LoadFromFile(u"/proc/self/mem"), EFileError);
  EXPECT_EQ(set.Data().size(), 1u);
  EXPECT_EQ(set.Available(), 1);
  EXPECT_EQ(set.Answer(u"A"), u"1");
}
#endif

// Lines are converted to code page 932 before enciphering, as the cipher works on the stored
// bytes. CryptList puts a header line in front, so keep counts that line too: 1 leaves the header
// alone, 99 leaves everything.
std::string Enciphered(const std::vector<std::string>& utf8Lines, size_t keep) {
  std::vector<std::string> lines;
  for (const auto& l : utf8Lines) lines.push_back(Ansi(l));
  TCrypt crypt(cmEncrypt);
  crypt.SetKey(Ansi("秘密key"));
  crypt.CryptList(lines);
  // The minimum matters: resizing to a larger keep would append empty lines to the file.
  lines.resize(std::min(keep, lines.size()));
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  return bytes;
}

TEST(DataFileFrame, EncipheredFiles) {
  DataFiles files;
  files.Dir().WriteBytes("e.txt", Enciphered({"こんにちは,やあ", "{PRIOR},-", "a,b"}, 99));
  TTessalDataB set(false, Never);
  set.LoadFromFile(files.Path("e.txt"));
  EXPECT_EQ(Keys(set), (std::vector<std::u16string>{U("こんにちは"), u"{PRIOR}", u"A"}));
  // The pattern need not cover the whole utterance; the added ！ does not prevent the match.
  EXPECT_EQ(Utf8(set.Answer(test::Said("こんにちは！"))), "やあ");

  std::string shouting = Enciphered({"a,b"}, 99);  // the header's word in any case
  // Only the leading word is raised to capitals; changing bytes further on would damage the
  // enciphered text.
  for (size_t i = 0; i < 9; ++i) shouting[i] = char(std::toupper(shouting[i]));
  files.Dir().WriteBytes("u.txt", shouting);
  TTessalDataB upper(false, Never);
  upper.LoadFromFile(files.Path("u.txt"));
  EXPECT_EQ(Keys(upper), (std::vector<std::u16string>{u"A"}));

  files.Dir().WriteBytes("h.txt", Enciphered({"a,b"}, 1));  // the header line only
  // Kind C is the strict choice here, because it turns even an empty line into an entry. An empty
  // set shows that the header yields no answer and leaves no blank line behind.
  TTessalDataC c(false, Never);
  c.LoadFromFile(files.Path("h.txt"));
  EXPECT_TRUE(c.Data().empty());
  EXPECT_EQ(c.Available(), 0);
}

TEST(DataFileFrame, ClearEmptiesEveryKind) {
  DataFiles files;
  // Three fields satisfy kind A, the most demanding; kinds 0 and B ignore the surplus. Kind C
  // takes each line whole, so "{PRIOR},-,-" is an ordinary answer there.
  const auto path = files.Write("d.txt", {"a,b,c", "{PRIOR},-,-", "d,e,f"});
  TTessalData0 d0(true, Never);
  TTessalDataA a(true, Never);
  TTessalDataB b(true, Never);
  TTessalDataC c(true, Never);
  for (TTessalData* set : std::vector<TTessalData*>{&d0, &a, &b, &c}) {
    set->LoadFromFile(path);
    // Proves that the load gave the set something, without which the zero after Clear would mean
    // nothing.
    EXPECT_GT(set->Available(), 0);
    set->Clear();
    EXPECT_EQ(set->Available(), 0);
    EXPECT_EQ(set->Answer(u"A"), u"");
  }
  // A cleared set loads afresh, groups included.
  c.LoadFromFile(files.Write("c.txt", {"x"}));
  // With a single entry the choice has only one outcome, so no fixed clock is needed.
  EXPECT_EQ(c.Answer(u""), u"x");
}

}  // namespace
}  // namespace kiv
