// The observers of the data sets: every entry's source line, the choice an
// Answer made, and what the loader reports to a diagnostics sink (nothing
// at all without one).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/TessalData0.h"
#include "Data/TessalDataA.h"
#include "Data/TessalDataB.h"
#include "Data/TessalDataC.h"
#include "DataTestSupport.h"

namespace kiv {
namespace {

using test::DataFiles;
using test::Said;
using test::U;

// Each test writes small files, loads them into a set and compares what the set reports with the
// known lines. A sink is attached before LoadFromFile, because reports arise while loading; a
// TChoice is attached before Answer, which fills it in. Identity hands text back unchanged, so
// answers compare as written and a control entry's condition is its own result.
TExpandTagsEvent Identity() {
  return [](const std::u16string& text) { return text; };
}

// Lines and Messages grow together, so the same index in both belongs to one report. Messages are
// kept as UTF-8 to compare with narrow literals.
struct Collect : TDiagnosticsSink {
  void Report(const TDiagnostic& d) override {
    Lines.push_back(d.Line);
    Messages.push_back(test::Utf8(d.Message));
  }
  std::vector<int32_t> Lines;
  std::vector<std::string> Messages;
};

TEST(Sources, EveryEntryKnowsItsFileAndLineAcrossFiles) {
  DataFiles files;
  const auto first = files.Write("one.txt", {"", "a,x", "short", "{PRIOR},-", "b,y"});
  const auto second = files.Write("two.txt", {"c,z", "{ENDOFDATA},-", "d,w"});
  TTessalDataB set(false, Identity());
  set.LoadFromFile(first);
  set.LoadFromFile(second);
  ASSERT_EQ(set.Data().size(), 4u);  // a, marker, b, c
  const uint32_t lines[] = {2, 4, 5, 1};
  const std::u16string* files2[] = {&first, &first, &first, &second};
  for (uint32_t i = 0; i < 4; ++i) {
    const auto source = set.Sources().SourceOf(i);
    ASSERT_NE(source.File, nullptr);
    EXPECT_EQ(*source.File, *files2[i]) << i;
    EXPECT_EQ(source.Line, lines[i]) << i;
  }
  // Index 4 is one past the last entry: the lookup yields a null File.
  EXPECT_EQ(set.Sources().SourceOf(4).File, nullptr);
}

TEST(Sources, LinesOfAnEncipheredFileCountItsHeader) {
  DataFiles files;
  // "encrypted" with the empty file key: the lines stay as they are.
  files.Dir().WriteBytes("enc.txt", "encrypted\r\nx\r\ny\r\n");
  TTessalDataC set(false, Identity());
  set.LoadFromFile(files.Path("enc.txt"));
  ASSERT_EQ(set.Data().size(), 2u);
  EXPECT_EQ(set.Sources().SourceOf(0).Line, 2u);
  EXPECT_EQ(set.Sources().SourceOf(1).Line, 3u);
}

TEST(Choice, AnswerTellsWhichEntryOfWhichGroupAmongHowMany) {
  DataFiles files;
  TTessalDataB b(false, Identity());
  b.LoadFromFile(files.Write("b.txt", {"ねこ,1", "{PRIOR},-", "ね,2", "ね,3"}));
  TChoice choice;
  b.SetChoiceObserver(&choice);
  // "ね" would match this utterance too, but group 0 already has a candidate, so the later group
  // adds none.
  EXPECT_EQ(b.Answer(Said("ねこ")), u"1");
  EXPECT_EQ(choice.Entry, 0);
  EXPECT_EQ(choice.Group, 0u);
  EXPECT_EQ(choice.Candidates, 1u);
  // "ねこ" does not match here, so group 1 decides. The draw is not pinned, hence either entry may
  // win; the marker holds index 1, which makes them 2 and 3.
  b.Answer(Said("ねずみ"));
  EXPECT_TRUE(choice.Entry == 2 || choice.Entry == 3);
  EXPECT_EQ(choice.Group, 1u);
  EXPECT_EQ(choice.Candidates, 2u);

  TTessalData0 control(false, Identity());
  control.LoadFromFile(files.Write("c.txt", {"false,1", "{PRIOR},-", "true,2"}));
  control.SetChoiceObserver(&choice);
  EXPECT_EQ(control.Answer(u""), u"2");
  EXPECT_EQ(choice.Entry, 2);
  EXPECT_EQ(choice.Group, 1u);

  // With true, an answered entry is used up: the first call takes entry 0, so the second falls
  // through to entry 2 behind the marker.
  TTessalDataC c(true, Identity());
  c.LoadFromFile(files.Write("cc.txt", {"x", "{PRIOR}", "y"}));
  c.SetChoiceObserver(&choice);
  c.Answer(u"");
  EXPECT_EQ(choice.Entry, 0);
  c.Answer(u"");
  EXPECT_EQ(choice.Entry, 2);
  EXPECT_EQ(choice.Group, 1u);

  TTessalDataA a(false, Identity());
  // No last answer has been set, and ".*" matches the empty one.
  a.LoadFromFile(files.Write("a.txt", {".*,ね,1"}));
  a.SetChoiceObserver(&choice);
  EXPECT_EQ(a.Answer(Said("ね")), u"1");
  EXPECT_EQ(choice.Entry, 0);
}

TEST(Diagnostics, TheLoaderReportsWhatItPassesOver) {
  DataFiles files;
  const auto path = files.Write("b.txt", {"ok,fine", "one", "{PRIOR}", "a b,c", "[x,y", "元気？,z",
                                          "{ENDOFDATA},-", "late,x"});
  Collect sink;
  TTessalDataB set(false, Identity());
  set.SetDiagnostics(&sink);
  set.LoadFromFile(path);
  EXPECT_EQ(sink.Lines, (std::vector<int32_t>{2, 3, 4, 5, 6, 8}));
  ASSERT_EQ(sink.Messages.size(), 6u);
  EXPECT_EQ(sink.Messages[4],
            "the full-width \"？\" in the pattern \"元気？\" becomes the operator "
            "\"?\" after normalisation; write \"\\？\" to match the character");
  // What is stored is the same with or without a sink.
  TTessalDataB quiet(false, Identity());
  quiet.LoadFromFile(path);
  ASSERT_EQ(quiet.Data().size(), set.Data().size());
  for (size_t i = 0; i < set.Data().size(); ++i) {
    EXPECT_EQ(quiet.Data()[i].Answer, set.Data()[i].Answer);
  }
}

TEST(Diagnostics, APatternFaultNamesItsColumnInTheFieldAsWritten) {
  DataFiles files;
  // "#" widens to "[0-9]" before parsing; the column is the written one.
  const auto path = files.Write("b.txt", {"##)x,y"});
  Collect sink;
  TTessalDataB set(false, Identity());
  set.SetDiagnostics(&sink);
  set.LoadFromFile(path);
  ASSERT_EQ(sink.Messages.size(), 1u);
  // In the widened text "[0-9][0-9])x" the parenthesis stands at column 11; as written it is at 3.
  EXPECT_EQ(sink.Messages[0],
            "the pattern \"##)x\" does not parse: unbalanced ')' at column 3; the entry never "
            "answers");
}

TEST(Diagnostics, FilesNotInCodePage932) {
  DataFiles files;
  files.Dir().WriteBytes("bad.txt", "ok,x\r\ny,\x82\r\n");  // a lone lead byte
  Collect sink;
  TTessalDataB set(false, Identity());
  set.SetDiagnostics(&sink);
  set.LoadFromFile(files.Path("bad.txt"));
  // Must stop the test on a mismatch, since Messages[0] exists only if something was reported.
  ASSERT_EQ(sink.Lines, (std::vector<int32_t>{2}));
  EXPECT_NE(sink.Messages[0].find("not valid code page 932"), std::string::npos);
}

}  // namespace
}  // namespace kiv
