// kiv check on small broken characters: each case names one typical mistake
// and the exact line kiv check must print for it, and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "RunTool.h"
#include "character/CharacterFolder.h"

namespace kiv::test {
namespace {

// Runs kiv check on small character folders and compares its output and exit status with what each
// mistake must give. A table of cases drives one parameterised test: it writes the case's
// character file and data files into a temporary folder, runs the tool, puts the folder's path
// into the expected line and looks for that line in the output. The tests after the table cover
// what one expected line can't show: files that must stay untouched, the utterances found by
// --witness and their replay, a variables file that is no regular file, and the bundled samples.
struct CheckCase {
  const char* Name;
  Pairs Keys;  // the character file c.chr
  std::vector<std::pair<std::string, std::vector<std::string>>> Files;
  // Compared up to the end of the output line, so it must hold the whole message, hint included.
  // Messages that name a second file, as in the shadowing cases, hold "@" more than once.
  std::string Expected;  // one output line; "@" stands for the folder
  // In the table 2 goes with an error line, 1 with a warning and 0 with the summary line that
  // counts no findings.
  int Status;
};

// Failure messages name the case, never dump its bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.Name; }

const Pairs kStandard = {
    {"version", "210"}, {"name", "テスト"}, {"folder", "data"}, {"datab2", "b.txt"}};

Pairs With(Pairs pairs, const std::string& key, const std::string& value) {
  pairs.emplace_back(key, value);
  return pairs;
}

const CheckCase kCases[] = {
    {"PatternNotParsing",
     kStandard,
     {{"data/b.txt", {"[あい,答え", "x,y"}}},
     "@/data/b.txt:1: error: the pattern \"[あい\" does not parse: unclosed class at column 4; "
     "the entry never answers",
     2},
    {"MissingDataFile",
     {{"version", "210"}, {"name", "テスト"}, {"folder", "data"}, {"datab2", "b.txt nofile.txt"}},
     {{"data/b.txt", {"x,y"}}},
     "@/c.chr:8: error: \"datab2\" names \"nofile.txt\", which does not exist "
     "(@/data/nofile.txt)",
     2},
    {"TooFewFields",
     kStandard,
     {{"data/b.txt", {"x,y", "ひとつ"}}},
     "@/data/b.txt:2: warning: line skipped: 1 field(s), a data set B line needs 2 (pattern, "
     "answer)",
     1},
    {"MisspelledKey",
     With(kStandard, "datab", "b.txt"),
     {{"data/b.txt", {"x,y"}}},
     "@/c.chr:9: warning: unknown key \"datab\": did you mean \"datab1\"? (the engine reads it "
     "only as the property characterfile.datab)",
     1},
    {"KeyWithTrailingBlank",
     With(kStandard, "datac2 ", "c.txt"),
     {{"data/b.txt", {"x,y"}}},
     "@/c.chr:9: warning: the key \"datac2 \" ends in a blank, so it is not the key \"datac2\" "
     "and the engine never reads it",
     1},
    {"MisspelledChoice",
     kStandard,
     {{"data/b.txt", {"x,{CHOISEはい|いいえ}"}}},
     "@/data/b.txt:1: warning: unknown tag {CHOISEはい|いいえ}: no keyword takes it, so it "
     "stays as text (a comment); did you mean CHOICE?",
     1},
    {"MisspelledNickname",
     kStandard,
     {{"data/b.txt", {"y,{NICKNAM}さん"}}},
     "@/data/b.txt:1: warning: unknown tag {NICKNAM}: no keyword takes it, so it stays as text "
     "(a comment); did you mean NICKNAME?",
     1},
    {"VariableWithOneDigit",
     kStandard,
     {{"data/b.txt", {"x,{MEMO5}です"}}},
     "@/data/b.txt:1: warning: unknown tag {MEMO5}: no keyword takes it, so it stays as text (a "
     "comment); the variable numbers take two digits: {MEMO05}",
     1},
    {"UnknownTagNoNearMiss",  // no keyword is close: no hint
     kStandard,
     {{"data/b.txt", {"x,{WEATHER}"}}},
     "@/data/b.txt:1: warning: unknown tag {WEATHER}: no keyword takes it, so it stays as text (a "
     "comment)",
     1},
    {"FlagValueNoTruthValue",
     kStandard,
     {{"data/b.txt", {"x,{FLAG61:TURE}"}}},
     "@/data/b.txt:1: warning: {FLAG61:TURE} sets nothing: the value after \":\" must be True or "
     "False",
     1},
    {"IfWithoutTruthValue",
     kStandard,
     {{"data/b.txt", {"x,{IFyes|no}"}}},
     "@/data/b.txt:1: warning: {IFyes|no} is no selection: IF must be followed directly by a "
     "tag giving True or False, as in {IF{FLAG01}yes|no}",
     1},
    {"HalfWidthBlankInAnswer",
     kStandard,
     {{"data/b.txt", {"x,こんにちは よろしく"}}},
     "@/data/b.txt:1: warning: a half-width blank splits the line into 3 fields; only the first "
     "2 are read and \"よろしく\" is ignored (quote the field or use a full-width blank)",
     1},
    {"FullWidthQuestionMarkInPattern",
     kStandard,
     {{"data/b.txt", {"元気？,はい"}}},
     "@/data/b.txt:1: warning: the full-width \"？\" in the pattern \"元気？\" becomes the "
     "operator \"?\" after normalisation; write \"\\？\" to match the character",
     1},
    {"UnclosedBrace",
     kStandard,
     {{"data/b.txt", {"x,今日は{DATE"}}},
     "@/data/b.txt:1: warning: an opening brace is never closed: the answer is cut at \"{DATE\"",
     1},
    {"StrayClosingBrace",
     kStandard,
     {{"data/b.txt", {"x,a}b"}}},
     "@/data/b.txt:1: warning: a closing brace with no opening brace before it: the whole answer "
     "expands to nothing",
     1},
    {"TextAfterEndOfData",
     kStandard,
     {{"data/b.txt", {"x,y", "{ENDOFDATA},-", "z,隠れた"}}},
     "@/data/b.txt:3: warning: 1 line(s) after {ENDOFDATA} (line 2) are never read",
     1},
    {"MarkerOnShortLine",
     kStandard,
     {{"data/b.txt", {"x,y", "{PRIOR}", "z,w"}}},
     "@/data/b.txt:2: warning: the marker \"{PRIOR}\" does nothing on a line of 1 field(s): a "
     "data set B line needs 2 (pattern, answer)",
     1},
    {"MarkerInAnswer",
     kStandard,
     {{"data/b.txt", {"x,{Repeated}"}}},
     "@/data/b.txt:1: warning: the marker {Repeated} does nothing in an answer: {PRIOR} and "
     "{ENDOFDATA} count only as a line's first field, {NothingSaid} and {Repeated} only in "
     "patterns",
     1},
    {"GroupShadowedByCatchAll",
     kStandard,
     {{"data/b.txt", {".*,いつも", "{PRIOR},-", "ねこ,にゃ"}}},
     "@/data/b.txt:3: warning: this entry never answers: every utterance it matches is taken by "
     "@/data/b.txt:1 in an earlier priority group of datab2 (which reuses its entries), such as "
     "\"ねこ\"",
     1},
    {"CatchAllDotInEarlierGroup",
     kStandard,
     {{"data/b.txt", {".,いつも", "{PRIOR},-", "ねこ,にゃ"}}},
     "@/data/b.txt:3: warning: this entry never answers: every utterance it matches is taken by "
     "@/data/b.txt:1 in an earlier priority group of datab2 (which reuses its entries), such as "
     "\"ねこ\"",
     1},
    {"AnchoredCatchAllInEarlierGroup",
     kStandard,
     {{"data/b.txt", {"x,y", "^.*$,いつも", "{PRIOR},-", "いぬ|ねこ,にゃ"}}},
     "@/data/b.txt:4: warning: this entry never answers: every utterance it matches is taken by "
     "@/data/b.txt:2 in an earlier priority group of datab2 (which reuses its entries), such as "
     "\"いぬ\"",
     1},
    {"SamePatternAgain",
     kStandard,
     {{"data/b.txt", {"天気,晴れ", "{PRIOR},-", "天気,雨"}}},
     "@/data/b.txt:3: warning: this entry never answers: every utterance it matches is taken by "
     "@/data/b.txt:1 in an earlier priority group of datab2 (which reuses its entries), such as "
     "\"天気\"",
     1},
    {"PatternCoveredByShorterOne",
     kStandard,
     {{"data/b.txt", {"天気,晴れ", "{PRIOR},-", "今日の天気,雨"}}},
     "@/data/b.txt:3: warning: this entry never answers: every utterance it matches is taken by "
     "@/data/b.txt:1 in an earlier priority group of datab2 (which reuses its entries), such as "
     "\"今日の天気\"",
     1},
    {"PatternCoveredByAlternation",
     kStandard,
     {{"data/b.txt", {"天気|雨,どちらも", "{PRIOR},-", "雨,傘"}}},
     "@/data/b.txt:3: warning: this entry never answers: every utterance it matches is taken by "
     "@/data/b.txt:1 in an earlier priority group of datab2 (which reuses its entries), such as "
     "\"雨\"",
     1},
    {"PatternCoveredByTwoTogether",
     kStandard,
     {{"data/b.txt", {"天気A,前", "x,y", "天気B,後", "{PRIOR},-", "天気[AB],両方"}}},
     "@/data/b.txt:5: warning: this entry never answers: every utterance it matches is taken by "
     "@/data/b.txt:1, @/data/b.txt:3 in an earlier priority group of datab2 (which reuses its "
     "entries), such as \"天気A\"",
     1},
    {"AnchorsKeepALaterPatternReachable",
     kStandard,
     {{"data/b.txt", {"^天気$,それだけ", "^天気,はじめ", "{PRIOR},-", "天気,どこでも"}}},
     "@/c.chr: 0 error(s), 0 warning(s)",
     0},
    {"OnceOnlySetShadowsNothing",
     {{"version", "210"},
      {"name", "テスト"},
      {"folder", "data"},
      {"datab1", "b1.txt"},
      {"datab2", "b.txt"}},
     {{"data/b1.txt", {".,いつも", "{PRIOR},-", "ねこ,にゃ"}}, {"data/b.txt", {"いぬ,わん"}}},
     "@/c.chr: 0 error(s), 0 warning(s)",
     0},
    {"CatchAllEndingDatab2SilencesDatac2",
     {{"version", "210"},
      {"name", "テスト"},
      {"folder", "data"},
      {"datab2", "b.txt"},
      {"datac2", "c.txt"}},
     {{"data/b.txt", {"ねこ,にゃ", ".,ふーん"}}, {"data/c.txt", {"ひまだなあ"}}},
     "@/data/c.txt:1: warning: datac2 never answers while datab2 is selected: its entry at "
     "@/data/b.txt:2 matches every utterance and is asked first",
     1},
    {"FollowUpThatNeverFires",
     With(kStandard, "dataa2", "a.txt"),
     {{"data/b.txt", {"天気,晴れですね"}}, {"data/a.txt", {"雨ですね,うん,そうですね"}}},
     "@/data/a.txt:1: warning: this follow-up never answers: its last-answer pattern \"雨ですね\" "
     "matches no answer the character can give (each tag taken as any text), nor the empty last "
     "answer",
     1},
    {"FollowUpThatCapturesEveryTurn",
     With(kStandard, "dataa2", "a.txt"),
     {{"data/b.txt", {"お茶,紅茶とコーヒー、どちらにしますか？"}},
      {"data/a.txt", {"紅茶とコーヒー,.,うちには紅茶とコーヒーしかなくて"}}},
     "@/data/a.txt:1: warning: this follow-up captures every later turn: its own answer matches "
     "its last-answer pattern \"紅茶とコーヒー\", and its utterance pattern \".\" takes every "
     "plain utterance",
     1},
    {"PatternMatchingNoUtterance",
     kStandard,
     {{"data/b.txt", {"x,y", "\\141,小文字"}}},
     "@/data/b.txt:2: warning: this entry never answers: its utterance pattern \"\\141\" matches "
     "no utterance (an utterance is never empty and arrives normalised: upper-case ASCII "
     "letters, ASCII digits)",
     1},
    {"FollowUpOnEveryAnswerTakesAPatternFirst",
     With(kStandard, "dataa2", "a.txt"),
     {{"data/b.txt", {"天気,晴れ", "雨,傘をどうぞ"}}, {"data/a.txt", {".*,雨|雪,冷えますね"}}},
     "@/data/b.txt:2: warning: this entry never answers: every utterance it matches is taken by "
     "@/data/a.txt:1 (dataa2, asked first, whose last-answer pattern matches every last answer), "
     "such as \"雨\"",
     1},
    {"RemarkAfterReusableGroup",
     With(kStandard, "datac2", "c.txt"),
     {{"data/b.txt", {"x,y"}}, {"data/c.txt", {"ふむ", "{PRIOR}", "へえ"}}},
     "@/data/c.txt:3: warning: this entry never answers: @/data/c.txt:1 in an earlier priority "
     "group of datac2 (which reuses its entries) answers every time it is asked",
     1},
    {"EffectInCondition",
     With(kStandard, "data02", "c.txt"),
     {{"data/b.txt", {"x,y"}}, {"data/c.txt", {"{COUNT01++}{>{COUNT01}|3},もう三回目ですね"}}},
     "@/data/c.txt:1: warning: this condition has an effect: {COUNT01++} changes COUNT01 every "
     "time data02 is asked, whether or not the entry answers (put it in the answer)",
     1},
    {"ConstantCondition",
     With(kStandard, "data02", "c.txt"),
     {{"data/b.txt", {"x,y"}}, {"data/c.txt", {"{EQ{MEMO54}|},まだ聞いていませんね"}}},
     "@/data/c.txt:1: warning: this condition is always False: {MEMO54} is never set, so the "
     "value never changes (unless the variables file holds one); the entry never answers",
     1},
    {"DataSetShadowedByTrueCondition",
     {{"version", "210"},
      {"name", "テスト"},
      {"folder", "data"},
      {"data02", "c.txt"},
      {"datab2", "b.txt"}},
     {{"data/c.txt", {"true,いつも"}}, {"data/b.txt", {"x,y"}}},
     "@/data/b.txt:1: warning: datab2 never answers while data02 is selected: its entry at "
     "@/data/c.txt:1 matches every utterance and is asked first",
     1},
    {"VariableReadNeverSet",
     kStandard,
     {{"data/b.txt", {"x,{MEMO55}です"}}},
     "@/data/b.txt:1: warning: {MEMO55} is read here but no entry ever sets it (it stays empty "
     "unless the variables file holds a value)",
     1},
    {"DataFileInUtf8",
     {{"version", "210"}, {"name", "テスト"}, {"folder", "data"}, {"datab2", "u.txt"}},
     {{"data/u.txt", {"\x01utf8:こんにちは,はい"}}},
     "@/data/u.txt:1: error: the file looks like UTF-8; save it in code page 932 (Shift-JIS)",
     2},
    {"DataFileWithByteOrderMark",
     {{"version", "210"}, {"name", "テスト"}, {"folder", "data"}, {"datab2", "u.txt"}},
     {{"data/u.txt", {"\x01utf8:\xEF\xBB\xBFx,はい"}}},
     "@/data/u.txt:1: error: the file is saved in UTF-8 with a byte-order mark; save it in code "
     "page 932 (Shift-JIS)",
     2},
    {"KeyLineDeleted",
     {{"version", "210"}, {"テスト", "folder"}, {"data", "datab2"}, {"b.txt", ""}},
     {{"data/b.txt", {"x,y"}}},
     "@/c.chr:4: error: the key/value lines look shifted from here: the key \"folder\" stands on "
     "a value line (a line is missing or extra above; every pair after it is read wrong)",
     2},
    {"VersionTooLow",
     With({{"version", "200"}, {"name", "テスト"}, {"folder", "data"}}, "datab2", "b.txt"),
     {{"data/b.txt", {"x,y"}}},
     "@/c.chr:2: error: \"version\" is \"200\"; a character needs a whole number of 210 or more",
     2},
    {"VersionMissing",
     {{"name", "テスト"}, {"folder", "data"}, {"datab2", "b.txt"}},
     {{"data/b.txt", {"x,y"}}},
     "@/c.chr: error: \"version\" is missing; a character needs version 210 or more",
     2},
    {"NoNameNoFolder",
     {{"version", "210"}, {"datab2", "b.txt"}},
     {{"b.txt", {"x,y"}}},
     "@/c.chr: error: not a character file: \"name\" and \"folder\" are both empty or missing",
     2},
    {"WrongFolder",
     With({{"version", "210"}, {"name", "テスト"}, {"folder", "dta"}}, "datab2", "b.txt"),
     {{"data/b.txt", {"x,y"}}},
     "@/c.chr: error: no data set has an entry: every data list (data01 ... datac2) is empty or "
     "names no existing file with an entry",
     2},
    {"VariablesFileIsADataFile",
     {{"version", "210"}, {"name", "テスト"}, {"folder", "data"}, {"datab2", "b.txt c.tvs"}},
     {{"data/b.txt", {"x,y"}}, {"data/c.tvs", {"z,w"}}},
     "@/c.chr: warning: variables file is the character file or one of its data files; "
     "variables are not kept",
     1},
    {"Clean",
     kStandard,
     {{"data/b.txt", {"x,{MEMO55:a}", "y,{MEMO55}", "z,{IF{FLAG01}a|b}{FLAG01!}"}}},
     "@/c.chr: 0 error(s), 0 warning(s)",
     0},
};

// Works from left to right and goes on searching behind the text just put in, so a folder path
// that itself holds "@" is not expanded again. With "@" at 0 and a folder of 6 characters, the
// next search starts at 6. The text to replace must not be empty: an empty string is found at
// every position, and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class CheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTable, NamesTheMistakeWithItsFileAndLine) {
  const CheckCase& c = GetParam();
  TempDir dir;
  WriteCharacter(dir, "c.chr", c.Keys);
  for (const auto& [file, lines] : c.Files) {
    // Files written by WriteLines pass as code page 932 (TooFewFields has ひとつ and expects no
    // encoding error), so the cases about UTF-8 need another way in. The test for an empty list
    // comes first because lines[0] would then be undefined.
    if (!lines.empty() && lines[0].starts_with("\x01utf8:")) {
      // The marker is 6 bytes long, the control byte \x01 and the five characters utf8:, and
      // substr(6) drops exactly these. Only lines[0] is written, so a marked file has one line;
      // further strings in its list would be left out.
      dir.WriteBytes(file, lines[0].substr(6) + "\r\n");  // UTF-8 as it is
    } else {
      dir.WriteLines(file, lines);
    }
  }
  const std::string folder = dir.Path().string();
  const ToolResult r = RunKiv({"check", folder + "/c.chr"});
  const std::string expected = Replace(c.Expected, "@", folder);
  // A search, not a comparison of the whole output, so other findings and the summary may stand
  // around the line. The added newline pins the line's end: in UnknownTagNoNearMiss a hint after
  // "(a comment)" would make the search fail, which is how the absence of a hint is tested.
  EXPECT_NE(r.Out.find(expected + "\n"), std::string::npos) << "expected the line\n"
                                                            << expected << "\nin\n"
                                                            << r.Out;
  // Notices what the search lets through: an unexpected error beside the expected warning would
  // give 2 where the case has 1.
  EXPECT_EQ(r.Status, c.Status) << r.Out;
  // The summary is the last line and counts what was printed.
  EXPECT_NE(r.Out.find(folder + "/c.chr: "), std::string::npos);
}

// Without this function the cases would be listed by number. GoogleTest accepts only letters,
// digits and underscores in such a name, and no name twice, so a new case needs a Name of its own
// without blanks or dashes.
INSTANTIATE_TEST_SUITE_P(Mistakes, CheckTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Check, LeavesTheVariablesFileAlone) {
  TempDir dir;
  WriteCharacter(dir, "c.chr", kStandard);
  dir.WriteLines("data/b.txt", {"x,y"});
  // Status 0 is asserted first: had the tool given up early, the missing file below would prove
  // nothing.
  ASSERT_EQ(RunKiv({"check", dir.Path().string() + "/c.chr"}).Status, 0);
  // The variables of c.chr belong in data/c.tvs, the character file's base name in the data
  // folder. The test never creates it, so if it exists here, check made it.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "data" / "c.tvs"));
}

// With --witness the tool prints an utterance for each entry that can answer, and --record keeps
// the conversations. Replaying that transcript on the same character checks the utterances against
// the answers the engine gives, so the test does not rest on the printed list alone.
TEST(Check, WitnessesEveryEntryAndRecordsThemForReplay) {
  TempDir dir;
  WriteCharacter(dir, "c.chr", With(With(kStandard, "datab1", "b1.txt"), "dataa2", "a.txt"));
  dir.WriteLines("data/b.txt", {"天気,晴れですか？", "{PRIOR},-", "今日の天気,雨", "^あ$,ok"});
  dir.WriteLines("data/b1.txt", {"ねこ,にゃ", "{PRIOR},-", "ね,ね？"});
  // This entry answers はい only when the last answer matches 晴れですか, and the only answer that does
  // is 晴れですか？ from b.txt:1. Its witness therefore needs a turn with 天気 before it.
  dir.WriteLines("data/a.txt", {"晴れですか,はい,よかった"});
  const std::string folder = dir.Path().string();
  const std::string transcript = folder + "/w.transcript";
  const ToolResult r = RunKiv({"check", "--witness", "--record", transcript, folder + "/c.chr"});
  // The dead entry (line 3 of b.txt) has none; the report went to stderr.
  EXPECT_EQ(r.Out, folder + "/data/a.txt:1: はい\n" + folder + "/data/b1.txt:1: ねこ\n" + folder +
                       "/data/b1.txt:3: ね\n" + folder + "/data/b.txt:1: 天気\n" + folder +
                       "/data/b.txt:4: あ\n");
  EXPECT_EQ(r.Status, 1);
  const ToolResult replay = RunKiv({"replay", folder + "/c.chr", transcript});
  EXPECT_EQ(replay.Status, 0) << replay.Out;
  // Five entries are witnessed, and the follow-up needs the 天気 turn before its own: 5 + 1 = 6
  // turns.
  EXPECT_NE(replay.Out.find("6 turn(s), 0 differ"), std::string::npos) << replay.Out;
}

// A variables file that is a pipe, or a link to a device, keeps no
// variables: check says so and leaves it as it is (it never waits for a
// writer of the pipe).
TEST(Check, SaysWhyTheVariablesAreNotKeptWhenTheirFileIsNoRegularFile) {
  struct Case {
    const char* name;
    bool pipe;  // else a link to /dev/null
    const char* what;
  };
  for (const Case& c : {Case{"pipe", true, "a pipe"}, Case{"link", false, "a device"}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteCharacter(dir, "c.chr", kStandard);
    dir.WriteLines("data/b.txt", {"x,y"});
    const std::filesystem::path file = dir.Path() / "data" / "c.tvs";
    if (c.pipe) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    } else {
      std::filesystem::create_symlink("/dev/null", file);
    }
    // Nothing has the pipe open for writing, so an ordinary blocking open for reading would wait
    // and this call would not return.
    const ToolResult r = RunKiv({"check", dir.Path().string() + "/c.chr"});
    EXPECT_NE(r.Out.find(dir.Path().string() + "/c.chr: warning: variables file is " + c.what +
                         ", not a regular file; variables are not kept\n"),
              std::string::npos)
        << r.Out;
    EXPECT_EQ(r.Status, 1) << r.Out;
    // symlink_status looks at the directory entry itself; status would follow the link and report
    // the character device behind it, never a symlink.
    EXPECT_EQ(std::filesystem::symlink_status(file).type(),
              c.pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
  }
  // The link's target is checked as well: a tool that saved by replacing the file behind the link
  // could leave a regular file in place of the device.
  EXPECT_EQ(std::filesystem::status("/dev/null").type(), std::filesystem::file_type::character);
}

TEST(Check, EveryBundledSampleIsClean) {
  const std::filesystem::path samples = std::filesystem::path(KIV_SOURCE_DIR) / "samples";
  int checked = 0;
  // Only folders may stand directly under samples/: directory_iterator throws on a plain file, and
  // also when samples/ itself is missing.
  for (const auto& folder : std::filesystem::directory_iterator(samples)) {
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
      if (file.path().extension() != ".chr") continue;
      // A copy, so that the source tree gets no variables file.
      TempDir dir;
      std::filesystem::copy(folder.path(), dir.Path(), std::filesystem::copy_options::recursive);
      const ToolResult r = RunKiv({"check", (dir.Path() / file.path().filename()).string()});
      EXPECT_EQ(r.Status, 0) << r.Out;
      ++checked;
    }
  }
  // If no .chr file was found, nothing has been checked, and a plain pass would hide that.
  if (checked == 0) GTEST_SKIP() << "no sample character under samples/";
}

}  // namespace
}  // namespace kiv::test
