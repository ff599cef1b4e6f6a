// Building and releasing characters, and the persistent variables file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cfloat>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "Character/Character.h"
#include "CharacterFolder.h"
#include "Errors.h"
#include "platform/Environment.h"
#include "platform/posix/FileCalls.h"

namespace kiv {
namespace {

using test::Ansi;
using test::Pairs;
using test::TempDir;
using test::U;

// Builds characters from files in a temporary folder, releases them and looks at what is then held
// in memory and on disk. Constructing a TCharacter reads its data files and its variables file,
// which is created when there is none; destroying it normally writes the variables back. A test
// that examines saved values therefore ends the character's life first, then deciphers the file or
// loads it again. TEST_ForgetName keeps a release from rewriting a file that has to stay as it is.
// The CharacterDataSets tests work without the fixture and look at the data sets instead.
class CharacterTest : public ::testing::Test {
 protected:
  // A valid character "Alice" whose only data is one reusable C entry.
  void WriteAlice(Pairs extra = {}) {
    // The empty folder value puts c.txt and the variables file beside alice.chr.
    Pairs pairs = {{"version", "210"}, {"name", "Alice"}, {"folder", ""}, {"datac2", "c.txt"}};
    pairs.insert(pairs.end(), extra.begin(), extra.end());
    test::WriteCharacter(dir, "alice.chr", pairs);
    dir.WriteLines("c.txt", {"こんにちは"});
  }
  // The character is returned by owning pointer so that a test can choose the moment of release
  // with reset().
  std::unique_ptr<TCharacter> Load(const std::string& file = "alice.chr") {
    return std::make_unique<TCharacter>(dir.File(file));
  }
  test::VariablesFile Variables(const std::string& file = "alice.tvs") {
    return test::ReadVariablesFile(dir.ReadBytes(file));
  }

  TempDir dir;
};

// Gives the message of an ETessalInvalidCharacter, or "loaded" once the character has been built
// and released again. An exception of another type is not caught and fails the calling test.
std::string LoadError(const std::u16string& path) {
  try {
    TCharacter character(path);
  } catch (const ETessalInvalidCharacter& e) {
    return e.what();
  }
  return "loaded";
}

TEST_F(CharacterTest, RejectsWhatIsNoLoadableCharacter) {
  struct Case {
    const char* name;
    Pairs pairs;
    const char* result;
  };
  // The lowest version accepted is 210, read as a decimal number: a leading zero does no harm, but
  // $D2 and 0xD2 are refused although hexadecimal D2 is 13 * 16 + 2 = 210. A missing data file is
  // not an error in itself; the load fails when no entry is left from any file.
  const Case cases[] = {
      {"version 210", {{"version", "210"}, {"name", "A"}, {"datac2", "c.txt"}}, "loaded"},
      {"version 300", {{"version", "300"}, {"name", "A"}, {"datac2", "c.txt"}}, "loaded"},
      {"version 209",
       {{"version", "209"}, {"name", "A"}, {"datac2", "c.txt"}},
       "character is not supported in this version"},
      {"version 0210", {{"version", "0210"}, {"name", "A"}, {"datac2", "c.txt"}}, "loaded"},
      {"hexadecimal version $D2",
       {{"version", "$D2"}, {"name", "A"}, {"datac2", "c.txt"}},
       "character is not supported in this version"},
      {"hexadecimal version 0xD2",
       {{"version", "0xD2"}, {"name", "A"}, {"datac2", "c.txt"}},
       "character is not supported in this version"},
      {"dotted version",
       {{"version", "2.10"}, {"name", "A"}, {"datac2", "c.txt"}},
       "character is not supported in this version"},
      {"empty version",
       {{"version", ""}, {"name", "A"}, {"datac2", "c.txt"}},
       "character is not supported in this version"},
      {"no version",
       {{"name", "A"}, {"datac2", "c.txt"}},
       "character is not supported in this version"},
      {"no name nor folder", {{"version", "210"}, {"datac2", "c.txt"}}, "characterfile is invalid"},
      {"only missing data files",
       {{"version", "210"}, {"name", "A"}, {"datab1", "gone.txt"}, {"datac2", "gone2.txt"}},
       "character contains no data"},
      {"data file without entries",
       {{"version", "210"}, {"name", "A"}, {"datab2", "short.txt"}},
       "character contains no data"},
  };
  dir.WriteLines("c.txt", {"x"});
  // A B entry needs a pattern and an answer separated by a comma, so this line yields no entry.
  dir.WriteLines("short.txt", {"onefield"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteCharacter(dir, "x.chr", c.pairs);
    EXPECT_EQ(LoadError(dir.File("x.chr")), c.result);
  }
  EXPECT_EQ(LoadError(dir.File("missing.chr")), "characterfile is not found");
}

TEST_F(CharacterTest, FreshCharacterStartsEmpty) {
  WriteAlice();
  auto alice = Load();
  EXPECT_EQ(alice->Name(), u"Alice");
  EXPECT_EQ(alice->FileName(), dir.File("alice.chr"));
  EXPECT_EQ(alice->FUser.Birthday, 0);
  EXPECT_FALSE(alice->FAllowExecute);
  EXPECT_EQ(alice->FTurn, 0);
  EXPECT_GT(alice->FLoadTime, 0);
  EXPECT_EQ(alice->DataSet(dsDataC2).Available(), 1);
  // The first sets of the 0 and C kinds use their entries up, while dsDataC2 may repeat its own.
  EXPECT_TRUE(alice->DataSet(dsDataC2).Once() == false && alice->DataSet(dsDataC1).Once() &&
              alice->DataSet(dsData01).Once());
  // All sets are selected, but only dsDataC2 has an entry, so the answer must come from there.
  EXPECT_EQ(alice->ThinkCore(u"", DataSetSelection().set()), U("こんにちは"));
}

// Before 1899-12-30 the clock's readings, the load time among them, are
// encoded as the date tags decode them, and the time since loading is still
// the true duration.
TEST_F(CharacterTest, ClockBeforeTheFirstDayCountsTheDateAndTheTimeSinceLoading) {
  WriteAlice();
  constexpr double minute = 1.0 / 1440;
  struct Case {
    const char* name;
    double loaded;  // local time on a straight line of days from 1899-12-30
    double now;
    const char* shown;
    const char* work;
  };
  const Case cases[] = {
      // 1800-06-15 (a Sunday) is 36357 days before 1899-12-30.
      {"1800-06-15 noon", -36357 + 0.5, -36357 + 0.5, "1800/06/15 12:00:00|日曜", "0"},
      {"five minutes later", -36357 + 0.5, -36357 + 0.5 + 5 * minute, "1800/06/15 12:05:00|日曜",
       "5"},
      {"across midnight", -36357 + 0.5, -36356 + 0.5 + 65 * minute, "1800/06/16 13:05:00|月曜",
       "5"},
      {"onto the first day", -3 * minute, 2 * minute, "1899/12/30 00:02:00|土曜", "5"},
      {"the day before", -1 + 0.25, -1 + 0.25 + 7 * minute, "1899/12/29 06:07:00|金曜", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TCharacter> alice;
    {
      // This clock lasts just for the load, which fixes the load time at c.loaded; the tags below
      // are expanded under a second clock set to c.now.
      test::FixedClock clock(c.loaded, 0);
      alice = Load();
    }
    test::FixedClock clock(c.now, 0);
    EXPECT_EQ(alice->ExpandScript(u"{NOW}|{YOUBI}"), U(c.shown));
    // {WORK} gives the minutes past the full hour since loading. In the case across midnight the
    // character has been loaded for one day and 65 minutes, that is 1505 minutes or 25 hours and 5
    // minutes, and the tag expands to 5. In the case onto the first day the span from -3 to 2
    // minutes crosses zero and is 5 as well.
    EXPECT_EQ(alice->ExpandScript(u"{WORK}"), U(c.work));
  }
}

TEST_F(CharacterTest, DataFolderHoldsDataAndVariables) {
  // A folder value written on Windows ends in a backslash; it counts as the
  // separator and the files are found all the same.
  for (const char* folder : {"", "sub", "sub/", "sub\\"}) {
    SCOPED_TRACE(folder);
    TempDir here;
    test::WriteCharacter(
        here, "bob.chr",
        {{"version", "210"}, {"name", "Bob"}, {"folder", folder}, {"datac1", "c.txt c.txt"}});
    std::string data = std::string(folder).empty() ? "" : "sub/";
    here.WriteLines(data + "c.txt", {"one", "two"});
    {
      TCharacter bob(here.File("bob.chr"));
      // Named twice in the list, the file is loaded twice.
      EXPECT_EQ(bob.DataSet(dsDataC1).Available(), 4);
      // The folder value is kept as spelled, and a slash is added only when it ends in neither
      // separator: "sub" becomes "sub/", while "sub\" keeps its backslash. An empty value leaves
      // the folder of the character file.
      std::u16string expected = here.File("") + test::U(folder);
      if (!data.empty() && expected.back() != u'/' && expected.back() != u'\\') expected += u'/';
      EXPECT_EQ(bob.FDataFolder, expected);
    }
    // Checked after bob's scope has ended. The variables file takes its name from bob.chr but lies
    // in the data folder, which for three of the cases is not where bob.chr is.
    EXPECT_TRUE(std::filesystem::exists(here.Path() / (data + "bob.tvs")));
  }
}

TEST_F(CharacterTest, LoadsEveryListedFileFromTheDataFolder) {
  // The files hold 1, 2, 3 and 4 entries, so the total tells which of them were loaded: the quoted
  // name with a space plus the Japanese one make 2 + 3 = 5, and sub/d.txt with a.txt makes 4 + 1 =
  // 5. Commas and spaces both separate names, a run of them counts as one separator, and a missing
  // file is passed over.
  dir.WriteLines("a.txt", {"a"});
  dir.WriteLines("my file.txt", {"m1", "m2"});
  dir.WriteLines("会話.txt", {"k1", "k2", "k3"});
  dir.WriteLines("sub/d.txt", {"d1", "d2", "d3", "d4"});
  const std::pair<const char*, int> cases[] = {
      {"a.txt", 1},
      {"a.txt,a.txt", 2},
      {"a.txt  a.txt", 2},
      {"a.txt,,a.txt", 2},
      {"\"my file.txt\",会話.txt", 5},
      {"sub\\d.txt", 4},
      {"sub/d.txt a.txt", 5},
      {"missing.txt a.txt", 1},
  };
  for (const auto& [list, entries] : cases) {
    SCOPED_TRACE(list);
    test::WriteCharacter(dir, "l.chr", {{"version", "210"}, {"name", "L"}, {"datac1", list}});
    TCharacter c(dir.File("l.chr"));
    EXPECT_EQ(c.DataSet(dsDataC1).Available(), entries);
  }
}

TEST_F(CharacterTest, FirstVariablesFileHasNoKeyAndIsRewrittenWithTheName) {
  WriteAlice();
  auto alice = Load();
  // Read while alice is still alive, so this is the file the load created. Nothing follows
  // "encrypted" in its header, hence the key is empty and the lines are stored unshifted.
  test::VariablesFile first = Variables();
  EXPECT_EQ(first.Header, "encrypted");
  EXPECT_EQ(first.Lines, test::PlainVariables());

  alice.reset();
  test::VariablesFile second = Variables();
  EXPECT_NE(second.Header, "encrypted");
  EXPECT_EQ(second.Key, "Alice");
  EXPECT_EQ(second.Lines, test::PlainVariables());
  // Index 0 is the header, so index 150 is the last flag line as it stands on disk. This shows
  // that the body was shifted too, not just the header: the key's first byte 'A' is 65, 65 % 20 is
  // 5, and the 'F' of "False" is stored as 'K'.
  EXPECT_NE(test::SplitCrLf(dir.ReadBytes("alice.tvs"))[150], "False");
}

TEST_F(CharacterTest, UpperSlotsSurviveAReload) {
  WriteAlice();
  {
    auto alice = Load();
    alice->TextVar[50] = U("天気");
    // Commas and quotes need no escaping, because each slot has a line of its own.
    alice->TextVar[99] = U("a,b \"c\"");
    alice->NumVar[50] = 2.5;
    alice->NumVar[98] = -1e20;
    alice->FlagVar[99] = true;
    // Slots 0 to 49 last only as long as the character. These three values are set so that the
    // reload can show they were not written.
    alice->TextVar[0] = u"lost";
    alice->NumVar[49] = 7;
    alice->FlagVar[49] = true;
  }
  auto alice = Load();
  EXPECT_EQ(alice->TextVar[50], U("天気"));
  EXPECT_EQ(alice->TextVar[99], U("a,b \"c\""));
  EXPECT_EQ(alice->NumVar[50], 2.5);
  EXPECT_EQ(alice->NumVar[98], -1e20);
  EXPECT_TRUE(alice->FlagVar[99]);
  EXPECT_FALSE(alice->FlagVar[50]);
  EXPECT_EQ(alice->TextVar[0], u"");
  EXPECT_EQ(alice->NumVar[49], 0);
  EXPECT_FALSE(alice->FlagVar[49]);
}

TEST_F(CharacterTest, ControlCharactersNeverShiftLines) {
  WriteAlice();
  {
    auto alice = Load();
    alice->TextVar[50] = u"one\r\ntwo\tthree";
    alice->NumVar[50] = 3;
  }
  test::VariablesFile file = Variables();
  ASSERT_EQ(file.Lines.size(), 150u);
  EXPECT_EQ(file.Lines[0], "one  two three");
  EXPECT_EQ(file.Lines[50], "3");
  auto alice = Load();
  EXPECT_EQ(alice->NumVar[50], 3);
}

TEST_F(CharacterTest, ReadsPlainAndShortVariablesFiles) {
  WriteAlice();
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::u16string text50;
    double num50, num51;
    bool flag50, flag51, flag52;
  };
  // One line short of the layout, the file is ignored as a whole: neither the text "t" nor the
  // number 1 near its start is taken over.
  std::vector<std::string> short149 = test::PlainVariables({{0, "t"}, {50, "1"}});
  short149.pop_back();
  const Case cases[] = {
      {"plain",
       test::PlainVariables({{0, "天気"}, {50, "2.5"}, {51, "x"}, {100, "1"}, {101, "true"}}),
       U("天気"), 2.5, 0, true, true, false},
      {"false flags", test::PlainVariables({{100, "0"}, {101, "no"}, {102, ""}}), u"", 0, 0, false,
       false, false},
      {"empty number line", test::PlainVariables({{50, ""}, {51, "1E3"}}), u"", 0, 1000, false,
       false, false},
      {"149 lines", short149, u"", 0, 0, false, false, false},
      {"numbers beyond a double",
       test::PlainVariables({{50, "1E400"}, {51, "-1.79769313486232E308"}}), u"", DBL_MAX, -DBL_MAX,
       false, false, false},
      {"numbers beyond a long double", test::PlainVariables({{50, "1E99999"}, {51, "-1e5000"}}),
       u"", DBL_MAX, -DBL_MAX, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.WriteLines("alice.tvs", c.lines);
    auto alice = Load();
    EXPECT_EQ(alice->TextVar[50], c.text50);
    EXPECT_EQ(alice->NumVar[50], c.num50);
    EXPECT_EQ(alice->NumVar[51], c.num51);
    EXPECT_EQ(alice->FlagVar[50], c.flag50);
    EXPECT_EQ(alice->FlagVar[51], c.flag51);
    EXPECT_EQ(alice->FlagVar[52], c.flag52);
    alice->TEST_ForgetName();  // keep the file as written for the next case
  }
}

// Whatever the name, the file deciphers with the key its header carries to
// the 150 lines of texts, numbers and flags, and reads back the same.
TEST_F(CharacterTest, WrittenFileDeciphersToTheLayout) {
  for (const char* name : {"Alice", "天気", "Al\tice"}) {
    SCOPED_TRACE(name);
    test::WriteCharacter(dir, "n.chr", {{"version", "210"}, {"name", name}, {"datac2", "c.txt"}});
    dir.WriteLines("c.txt", {"c"});
    {
      TCharacter c(dir.File("n.chr"));
      c.TextVar[50] = U("晴れ, 曇り");
      c.NumVar[50] = 2.5;
      // Numbers are written with fifteen significant digits, so a third does not come back as the
      // same double. Its text in the file is checked instead, and the reload below compares only
      // 2.5, which is exact.
      c.NumVar[99] = -1.0 / 3;
      c.FlagVar[99] = true;
    }
    test::VariablesFile file = Variables("n.tvs");
    std::vector<std::string> expected = test::PlainVariables(
        {{0, Ansi("晴れ, 曇り")}, {50, "2.5"}, {99, "-0.333333333333333"}, {149, "True"}});
    EXPECT_EQ(file.Lines, expected);
    TCharacter c(dir.File("n.chr"));
    EXPECT_EQ(c.TextVar[50], U("晴れ, 曇り"));
    EXPECT_EQ(c.NumVar[50], 2.5);
    EXPECT_TRUE(c.FlagVar[99]);
    std::filesystem::remove(dir.Path() / "n.tvs");
    // The file has just been removed, and without this call the release would write it again and
    // the next name would not start without one.
    c.TEST_ForgetName();
  }
}

// A file enciphered by another writer: its own key, a header in capitals,
// LF line ends and a line more than the layout.
TEST_F(CharacterTest, ReadsVariablesFilesOfOtherWriters) {
  WriteAlice();
  std::vector<std::string> lines =
      test::PlainVariables({{0, Ansi("手書き")}, {50, " -7.25 "}, {100, "TRUE"}, {149, "1"}});
  lines.push_back("ignored");
  std::string bytes = "ENCRYPTED" + test::ShiftBytes("other key", test::kHeaderKey, true) + "\n";
  // ShiftBytes begins at the key's first byte on each call, so each line is enciphered by itself,
  // whatever the length of the lines before it.
  for (const std::string& line : lines) bytes += test::ShiftBytes(line, "other key", true) + "\n";
  dir.WriteBytes("alice.tvs", bytes);
  auto alice = Load();
  EXPECT_EQ(alice->TextVar[50], U("手書き"));
  EXPECT_EQ(alice->NumVar[50], -7.25);
  EXPECT_TRUE(alice->FlagVar[50]);
  EXPECT_TRUE(alice->FlagVar[99]);
  EXPECT_FALSE(alice->FlagVar[51]);
}

TEST_F(CharacterTest, ReadsEncipheredDataFiles) {
  WriteAlice({{"datab2", "b.txt"}});
  dir.WriteBytes("b.txt", test::EncipheredFile({Ansi("天気,晴れです"), Ansi("{PRIOR},-")}, "key"));
  auto alice = Load();
  // The file has two lines, but the {PRIOR} line is not counted as an available entry.
  EXPECT_EQ(alice->DataSet(dsDataB2).Available(), 1);
  // The pattern matches anywhere in the input, here in the middle of the sentence.
  EXPECT_EQ(alice->ThinkCore(U("今日の天気は"), DataSetSelection().set(dsDataB2)), U("晴れです"));
}

TEST_F(CharacterTest, UnwritableVariablesFileDoesNotStopRelease) {
  WriteAlice();
  auto alice = Load();
  alice->NumVar[50] = 1;
  std::filesystem::remove(dir.Path() / "alice.tvs");
  // A directory under the file's name makes the write at release fail. The destructor has to
  // absorb that failure, since an exception leaving a destructor, which is noexcept by default,
  // would end the whole test program.
  std::filesystem::create_directory(dir.Path() / "alice.tvs");
  EXPECT_NO_THROW(alice.reset());
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "alice.tvs"));
}

TEST_F(CharacterTest, VariablesFileThatCannotBeCreatedFailsTheLoad) {
  WriteAlice();
  std::filesystem::create_directory(dir.Path() / "alice.tvs");
  // The same obstacle that a release tolerates is an error for a load, which has to create the
  // file. The type of the exception is left open.
  EXPECT_ANY_THROW(Load());
}

// The variables file's path may name a file the character is read from: the
// character file itself, or a data file (listed by that name, by another
// spelling, or behind a link). Writing there would destroy it, so the
// character loads without persistence and says so.
TEST_F(CharacterTest, VariablesFileIsNeverACharacterOrDataFile) {
  struct Case {
    const char* name;
    const char* characterFile;
    Pairs pairs;
    const char* link;  // a link "alice.tvs" to this file, or nullptr
  };
  // The variables file is the character file's name with the extension tvs, in the data folder, so
  // a character file called alice.tvs names itself. In the third case the list leads to
  // sub/../sub/alice.tvs, which is the same file as sub/alice.tvs although the two paths differ as
  // text; the fourth needs the link to be followed.
  const Case cases[] = {
      {"the character file", "alice.tvs", {{"datac2", "c.txt"}}, nullptr},
      {"a data file", "alice.chr", {{"datac2", "alice.tvs"}}, nullptr},
      {"a data file spelled otherwise",
       "alice.chr",
       {{"folder", "sub"}, {"datac2", "../sub/alice.tvs"}},
       nullptr},
      {"a data file behind a link", "alice.chr", {{"datac2", "c.txt"}}, "c.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    Pairs pairs = {{"version", "210"}, {"name", "Alice"}};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    test::WriteCharacter(folder, c.characterFile, pairs);
    for (const char* data : {"c.txt", "alice.tvs", "sub/alice.tvs"}) {
      // The std::string makes this a comparison of contents rather than of pointers. The character
      // file is skipped, as it would otherwise be overwritten with data.
      if (data != std::string(c.characterFile)) folder.WriteLines(data, {"こんにちは"});
    }
    if (c.link != nullptr) {
      std::filesystem::remove(folder.Path() / "alice.tvs");
      std::filesystem::create_symlink(c.link, folder.Path() / "alice.tvs");
    }
    std::vector<std::string> before;
    for (const char* file : {c.characterFile, "c.txt", "alice.tvs", "sub/alice.tvs"}) {
      before.push_back(folder.ReadBytes(file));
    }

    auto alice = std::make_unique<TCharacter>(folder.File(c.characterFile));
    EXPECT_FALSE(alice->KeepsVariables());
    EXPECT_EQ(alice->LoadWarnings(),
              std::vector<std::string>{TCharacter::kVariablesFileIsASourceWarning});
    // The data line in alice.tvs must not have been taken for a variable either.
    EXPECT_EQ(alice->TextVar[50], u"");
    alice->NumVar[50] = 1;
    alice->TextVar[50] = u"kept?";
    // The release is the moment at which the variables would be written, so the files are read
    // again only after it.
    alice.reset();

    std::vector<std::string> after;
    for (const char* file : {c.characterFile, "c.txt", "alice.tvs", "sub/alice.tvs"}) {
      after.push_back(folder.ReadBytes(file));
    }
    EXPECT_EQ(after, before);
    alice = std::make_unique<TCharacter>(folder.File(c.characterFile));
    EXPECT_EQ(alice->NumVar[50], 0);
    EXPECT_EQ(alice->DataSet(dsDataC2).Available(), 1);
  }
}

// A variables file that is a device, a pipe or a loop of links (behind a
// link or not) is never replaced: the character loads without persistence,
// says why, and leaves it as it was. The link to /dev/null comes last, after
// the cases that would show a fault without harming the machine.
TEST_F(CharacterTest, VariablesFileThatIsNoRegularFileIsNeverReplaced) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes alice.tvs
    const char* why;
  };
  // The last field is the part of the load warning that names the kind of file. A link is
  // described by what it leads to.
  const Case cases[] = {
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a pipe"},
      {"a link to a pipe",
       [](const fs::path& p) {
         ASSERT_EQ(::mkfifo((p.parent_path() / "pipe").c_str(), 0644), 0);
         fs::create_symlink("pipe", p);
       },
       "a pipe"},
      {"a loop of links",
       [](const fs::path& p) {
         // alice.tvs points to "loop" and "loop" points back to alice.tvs, so following the links
         // never reaches a file.
         fs::create_symlink("loop", p);
         fs::create_symlink("alice.tvs", p.parent_path() / "loop");
       },
       "a loop of symbolic links"},
      {"a link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
       "a device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    test::WriteCharacter(folder, "alice.chr",
                         {{"version", "210"}, {"name", "Alice"}, {"datac2", "c.txt"}});
    folder.WriteLines("c.txt", {"こんにちは"});
    const fs::path tvs = folder.Path() / "alice.tvs";
    c.make(tvs);
    // What the path names, links followed ("none" for a loop).
    const auto kind = [&tvs] {
      std::error_code ignored;
      // The overload with an error code is needed because following the loop fails, and the other
      // overload would throw.
      return fs::status(tvs, ignored).type();
    };
    const fs::file_type before = kind();
    const bool link = fs::is_symlink(tvs);
    // Comparing the full set of names also shows a temporary file left behind by an attempt to
    // write.
    const auto entries = [&folder] {
      std::set<fs::path> names;
      for (const auto& entry : fs::directory_iterator(folder.Path())) names.insert(entry.path());
      return names;
    };
    const std::set<fs::path> files = entries();

    auto alice = std::make_unique<TCharacter>(folder.File("alice.chr"));
    // ASSERT ends the test at the first case that fails, so the link to /dev/null is not reached
    // after a failure in an earlier case.
    ASSERT_FALSE(alice->KeepsVariables());
    ASSERT_EQ(alice->LoadWarnings(),
              std::vector<std::string>{std::string("variables file is ") + c.why +
                                       ", not a regular file; variables are not kept"});
    alice->NumVar[50] = 1;
    alice.reset();
    // symlink_status looks at the entry itself and kind() at what it leads to. Both are needed: a
    // link replaced by a regular file shows in the first, a replaced target in the second.
    ASSERT_EQ(fs::symlink_status(tvs).type(), link ? fs::file_type::symlink : before);
    ASSERT_EQ(kind(), before);
    ASSERT_EQ(entries(), files);
  }
  EXPECT_EQ(std::filesystem::status("/dev/null").type(), std::filesystem::file_type::character);
}

// A variables file with a huge tail after its lines loads from its head
// alone: the read stops once the lines the format has are in.
TEST_F(CharacterTest, VariablesFileWithAHugeTailIsReadOnlyToItsLastLine) {
  WriteAlice();
  std::string bytes = test::EncipheredFile(
      test::PlainVariables({{0, "kept"}, {50, "2.5"}, {149, "True"}}), "Alice");
  const size_t head = bytes.size();
  // The tail is 8 MiB of line feeds, far more than the limit checked below allows to be read.
  bytes += std::string(8 << 20, '\n');
  dir.WriteBytes("alice.tvs", bytes);
  // Static variables can be used in the lambda without a capture, and a lambda without captures
  // converts to a plain function pointer. Since a static is initialised only once, the counter is
  // set to 0 separately for a repeated run in the same process.
  static size_t bytesRead;
  bytesRead = 0;
  static platform::TFileCalls calls = platform::DefaultFileCalls();
  calls.Read = [](int fd, void* buffer, size_t size) {
    const ssize_t n = platform::DefaultFileCalls().Read(fd, buffer, size);
    if (n > 0) bytesRead += static_cast<size_t>(n);
    return n;
  };
  platform::TEnvironment counting = platform::CurrentEnvironment();
  counting.FileCalls = &calls;
  // The previous environment must come back on both ways out, normal and by exception; otherwise
  // later tests in this process would go on reading through the counting call.
  const platform::TEnvironment outer = platform::ReplaceEnvironment(counting);
  std::unique_ptr<TCharacter> alice;
  try {
    alice = Load();
  } catch (...) {
    platform::ReplaceEnvironment(outer);
    throw;
  }
  platform::ReplaceEnvironment(outer);
  EXPECT_EQ(alice->TextVar[50], u"kept");
  EXPECT_EQ(alice->NumVar[50], 2.5);
  EXPECT_TRUE(alice->FlagVar[99]);
  // The counter takes in all reads made through this call during the load, the character and data
  // files included. The extra 1 MiB leaves room for those and for reading ahead in blocks.
  EXPECT_LT(bytesRead, head + (1 << 20)) << "the variables file was read beyond its lines";
  alice->TEST_ForgetName();
}

TEST_F(CharacterTest, OrdinaryCharacterKeepsItsVariablesWithoutWarnings) {
  WriteAlice();
  auto alice = Load();
  // The counterpart of the tests above: it rules out a character that passes them by never keeping
  // variables.
  EXPECT_TRUE(alice->KeepsVariables());
  EXPECT_TRUE(alice->LoadWarnings().empty());
}

// A variables file made read-only by its user, or a link to one kept
// elsewhere, is respected by the release.
TEST_F(CharacterTest, ReleaseRespectsReadOnlyAndLinkedVariablesFiles) {
  WriteAlice();
  // Loading and releasing once leaves a file enciphered with the name, the state a user would find
  // it in.
  Load().reset();
  const std::string original = dir.ReadBytes("alice.tvs");
  std::filesystem::permissions(dir.Path() / "alice.tvs", std::filesystem::perms::owner_read);
  auto alice = Load();
  alice->NumVar[50] = 5;
  EXPECT_NO_THROW(alice.reset());
  EXPECT_EQ(dir.ReadBytes("alice.tvs"), original);

  // Write permission has to return before the second half, where the release is expected to change
  // the file.
  std::filesystem::permissions(dir.Path() / "alice.tvs", std::filesystem::perms::owner_all);
  std::filesystem::create_directory(dir.Path() / "store");
  std::filesystem::rename(dir.Path() / "alice.tvs", dir.Path() / "store/alice.tvs");
  std::filesystem::create_symlink("store/alice.tvs", dir.Path() / "alice.tvs");
  alice = Load();
  alice->NumVar[50] = 5;
  alice.reset();
  // The value must arrive in the file the link points to, with the link still in place. Replacing
  // alice.tvs by a new file would leave the one in "store" with its old content.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "alice.tvs"));
  EXPECT_EQ(Variables("store/alice.tvs").Lines.at(50), "5");
}

// The accessor of each kind hands out exactly the two sets of its kind, the
// same objects DataSet names, and refuses the sets of the other kinds.
TEST(CharacterDataSets, EachKindAccessorTakesOnlyItsTwoSets) {
  TempDir dir;
  test::WriteFullCharacter(dir);
  const TCharacter tess(dir.File("tess.chr"));
  struct Accessor {
    const char* name;
    TDataSet first;  // the second set of the kind follows it
    std::function<const TTessalData&(TDataSet)> get;
  };
  // The return type is spelled out because a lambda without it would return a copy, and the
  // comparison of addresses below would then fail.
  const Accessor accessors[] = {
      {"Data0", dsData01, [&](TDataSet which) -> const TTessalData& { return tess.Data0(which); }},
      {"DataA", dsDataA1, [&](TDataSet which) -> const TTessalData& { return tess.DataA(which); }},
      {"DataB", dsDataB1, [&](TDataSet which) -> const TTessalData& { return tess.DataB(which); }},
      {"DataC", dsDataC1, [&](TDataSet which) -> const TTessalData& { return tess.DataC(which); }},
  };
  for (const Accessor& accessor : accessors) {
    for (int i = dsData01; i <= dsDataC2; ++i) {
      const auto which = static_cast<TDataSet>(i);
      SCOPED_TRACE(std::string(accessor.name) + " of set " + std::to_string(i));
      // This relies on the two sets of a kind having consecutive enum values. Over the eight sets
      // each accessor is thus accepted twice and refused six times.
      if (which == accessor.first || which == accessor.first + 1) {
        EXPECT_EQ(&accessor.get(which), &tess.DataSet(which));
      } else {
        EXPECT_THROW(accessor.get(which), std::invalid_argument);
      }
    }
  }
}

// The hook a fuzzer replays its inputs with: after turns that used entries
// up and set the last answer, the sets are as loading left them, and a
// once-only C set whose first group was used up answers from it again.
TEST(CharacterDataSets, PutBackLeavesTheSetsAsLoaded) {
  TempDir dir;
  test::WriteFullCharacter(dir);
  TCharacter tess(dir.File("tess.chr"));
  // The sets' enum values serve as indices here, so they have to lie between 0 and 7.
  std::array<int32_t, 8> loaded{};
  for (int i = dsData01; i <= dsDataC2; ++i) {
    loaded[static_cast<size_t>(i)] = tess.DataSet(static_cast<TDataSet>(i)).Available();
  }
  const auto onlyC1 = DataSetSelection().set(dsDataC1);
  const std::u16string first = tess.ThinkCore(u"", onlyC1);
  // Only the fixed start is compared, as the rest of the line comes from a tag. The {PRIOR} line
  // in k1.txt divides the set into two groups, and once "once" has been used the next turn answers
  // "later" from the second.
  EXPECT_EQ(first.substr(0, 4), u"once");
  EXPECT_EQ(tess.ThinkCore(u"", onlyC1), u"later");
  // These inputs occur in the conditions and patterns that WriteFullCharacter writes, and the
  // empty one matches the ^$ pattern, so the turns can use entries of several kinds.
  for (const char* said : {"天気", "WHY", "ねこ", "HELLO", ""}) {
    tess.ThinkCore(U(said), DataSetSelection().set());
  }
  // Unless something has been used up, the comparisons after the put-back would hold without it
  // doing anything.
  ASSERT_LT(tess.DataSet(dsDataC1).Available(), loaded[dsDataC1]);

  tess.TEST_PutBackDataSets();
  for (int i = dsData01; i <= dsDataC2; ++i) {
    EXPECT_EQ(tess.DataSet(static_cast<TDataSet>(i)).Available(), loaded[static_cast<size_t>(i)])
        << "set " << i;
  }
  for (const TDataSet which : {dsData01, dsData02}) {
    // The flags are checked entry by entry, since a matching number of available entries does not
    // prove that each one was released.
    for (const auto& datum : tess.Data0(which).Data()) EXPECT_FALSE(datum.Used);
  }
  for (const TDataSet which : {dsDataA1, dsDataA2}) {
    // A sets match their first pattern against the previous answer, so a remembered answer would
    // influence the next run.
    EXPECT_EQ(tess.DataA(which).LastAnswer(), u"");
    for (const auto& datum : tess.DataA(which).Data()) EXPECT_FALSE(datum.Used);
  }
  for (const TDataSet which : {dsDataB1, dsDataB2}) {
    for (const auto& datum : tess.DataB(which).Data()) EXPECT_FALSE(datum.Used);
  }
  for (const TDataSet which : {dsDataC1, dsDataC2}) {
    for (const auto& datum : tess.DataC(which).Data()) EXPECT_FALSE(datum.Used);
  }
  // The first group answers again, so the set's position among its groups was put back along with
  // the flags.
  EXPECT_EQ(tess.ThinkCore(u"", onlyC1), first);
}

}  // namespace
}  // namespace kiv
