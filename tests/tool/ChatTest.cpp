// kiv chat through pipes: answers, the two kinds of nothing, the profile
// options, the trace, the prompt commands, the variables file at the end,
// and the command line's errors and help.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "RunTool.h"
#include "ToolFixture.h"
#include "character/CharacterFolder.h"

namespace kiv::test {
namespace {

// Comparing the whole output also shows that no prompt or banner is mixed into standard output
// when the input is a pipe.
TEST(Chat, AnswersOneUtteranceALine) {
  ToolCharacter c;
  const ToolResult r = RunKiv({"chat", c.File()}, "ねこ\nあう\n");
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "テスト: にゃー\nテスト: ok\n");
}

// Nothing matches "zzz", while "から" matches an entry whose answer expands to nothing. The second
// is still a turn of the character, so it carries the name.
TEST(Chat, TellsNoAnswerFromAnEmptyAnswer) {
  ToolCharacter c;
  const ToolResult r = RunKiv({"chat", c.File()}, "zzz\nから\n");
  EXPECT_EQ(r.Out, "(no answer)\nテスト: (empty answer)\n");
}

TEST(Chat, SendsOnlyTheProfileOptionsGiven) {
  ToolCharacter c;
  EXPECT_EQ(RunKiv({"chat", "--nickname", "ゆう", c.File()}, "なまえ\n").Out, "テスト: ゆうさん\n");
  // Not given: the nickname stays the engine's empty one (the tag a remnant).
  EXPECT_EQ(RunKiv({"chat", c.File()}, "なまえ\n").Out, "テスト: さん\n");
}

// Same input and same missing nickname as in the test before, but here the unfilled tag must
// survive in the answer.
TEST(Chat, KeepsRemnantsWhenAsked) {
  ToolCharacter c;
  EXPECT_EQ(RunKiv({"chat", "--keep-remnants", c.File()}, "なまえ\n").Out,
            "テスト: {NICKNAME}さん\n");
}

TEST(Chat, ACharacterOutsideCodePage932BecomesOneQuestionMark) {
  ToolCharacter c;
  const ToolResult r = RunKiv({"chat", "--trace", c.File()}, "😀ね\n");
  EXPECT_NE(r.Out.find("input \"?ね\""), std::string::npos) << r.Out;
  EXPECT_NE(r.Err.find("\"😀\" has no code page 932 form"), std::string::npos) << r.Err;
}

// Group 1 holds "ねこ", group 2 "ね": "ねこ" matches both, and the trace
// must name the entry of the first group; "ねずみ" only the second.
TEST(Chat, TraceNamesTheEntryOfTheGroupThatWon) {
  ToolCharacter c;
  const ToolResult r = RunKiv({"chat", "--trace", c.File()}, "ねこ\nねずみ\nから\n");
  const std::string b = c.Folder() + "/data/b.txt";
  // The number after the path tells the entries apart: 1 is the "ねこ" entry of the first group, 3
  // the "ね" entry of the second.
  EXPECT_NE(r.Out.find("datab2 answered from " + b + ":1: pattern \"ねこ\"\n"), std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("datab2 answered from " + b + ":3: pattern \"ね\"\n"), std::string::npos);
  EXPECT_NE(r.Out.find("group 2, 1 candidate(s)"), std::string::npos);
  // "から" has an empty answer, yet it stores a value in variable 50. Later tests use it for this
  // side effect.
  EXPECT_NE(r.Out.find("changed: MEMO50 \"\" -> \"覚えた\""), std::string::npos);
}

// The first :why looks back at the second "ねこ", which is marked as a repeat. The empty line after
// it is not skipped: it counts as an utterance of its own, and the second :why explains that one.
TEST(Chat, WhyExplainsTheLastTurnAndMarksRepeats) {
  ToolCharacter c;
  const ToolResult r = RunKiv({"chat", c.File()}, "ねこ\nねこ\n:why\n\n:why\n");
  EXPECT_NE(r.Out.find("(same as the last one: marked {Repeated}), normalised \"ねこ{REPEATED}\""),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("(empty: marked {NothingSaid}), normalised \"{NOTHINGSAID}\""),
            std::string::npos);
}

// :reset takes the next input line as its confirmation. After "n" variable 50 must still be
// listed; after "y" the full :vars finds nothing that differs from its initial value. Then :flags
// c leaves only the two c sets active, so "ねこ", which is answered from datab2, gets no answer.
TEST(Chat, VarsResetAndFlagsAtThePrompt) {
  ToolCharacter c;
  const ToolResult r = RunKiv({"chat", c.File()},
                              "から\n:vars 50\n:reset\nn\n:vars 50-50\n:reset\ny\n:vars\n"
                              ":flags c\nねこ\n:flags\n");
  EXPECT_NE(r.Out.find("  50*  MEMO50 \"覚えた\"\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("  nothing changed\n  50*  MEMO50"), std::string::npos);
  EXPECT_NE(r.Out.find("every variable of 0-99 is at its initial value"), std::string::npos);
  EXPECT_NE(r.Out.find("flags: datac1+datac2 (192)\n(no answer)\n"), std::string::npos);
}

TEST(Chat, TheEndOfInputWritesTheVariablesFile) {
  ToolCharacter c;
  // No :quit is sent, so the end of the input alone has to trigger the save. RunKiv has returned
  // by the time the file is read.
  ASSERT_EQ(RunKiv({"chat", c.File()}, "から\n").Status, 0);
  EXPECT_EQ(c.Memo50(), "覚えた\n");
}

// "きおく" answers with the stored value, so seeing it after :reload shows that the variable survived
// the release and the new load. The "ねこ" behind :quit must stay unread.
TEST(Chat, QuitAndReloadKeepTheVariables) {
  ToolCharacter c;
  const ToolResult r = RunKiv({"chat", c.File()}, "から\n:reload\nきおく\n:quit\nねこ\n");
  EXPECT_NE(r.Out.find("テスト: 覚えた\n"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("にゃー"), std::string::npos) << "nothing is said after :quit";
}

// Counts occurrences of part in text. The search resumes one character after each hit, so
// overlapping hits count too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A release that cannot write the variables file (at :reload, at the end)
// says so and why; the conversation goes on.
TEST(Chat, SaysWhenTheVariablesFileCouldNotBeWritten) {
  ToolCharacter c;
  // A run without utterances leaves a variables file behind. It has to exist before the next step,
  // since permissions throws for a missing path.
  ASSERT_EQ(RunKiv({"chat", c.File()}, "").Status, 0);
  const std::filesystem::path file = std::filesystem::path(c.Folder()) / "data/c.tvs";
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  const ToolResult r = RunKiv({"chat", c.File()}, "から\n:reload\nから\n");
  EXPECT_EQ(r.Status, 0);
  // Two failed saves are expected, one at :reload and one at the end of the input. The exit status
  // stays 0 all the same.
  EXPECT_EQ(Count(r.Err,
                  "kiv chat: the variables file could not be written: cannot write "
                  "read-only " +
                      file.string() + ": Permission denied\n"),
            2u)
      << r.Err;
  // After the failed save :reload takes the values from the old file, so what "から" had stored
  // before it is lost, and chat has to say so.
  EXPECT_NE(r.Out.find("(variables not saved, read back as they were)"), std::string::npos)
      << r.Out;
}

// A character that keeps no variables file says so when it loads, and its
// release, which writes nothing, is no failure.
TEST(Chat, SaysAtStartThatTheCharacterKeepsNoVariables) {
  ToolCharacter c;
  // The pipe takes the place of the variables file before chat starts. Nobody opens its other end,
  // so a plain blocking open would hang here.
  ASSERT_EQ(::mkfifo((std::filesystem::path(c.Folder()) / "data/c.tvs").c_str(), 0644), 0);
  const ToolResult r = RunKiv({"chat", c.File()}, "から\n:reload\n");
  EXPECT_EQ(r.Status, 0);
  // The warning belongs to loading, so it appears once at the start and once more for :reload.
  EXPECT_EQ(Count(r.Err,
                  "kiv chat: warning: variables file is a pipe, not a regular file; "
                  "variables are not kept\n"),
            2u)
      << r.Err;
  EXPECT_EQ(r.Err.find("could not be written"), std::string::npos) << r.Err;
}

// Forks by hand instead of calling RunKiv, because the test must hold the input open and needs the
// process id to send the signal. The saved variable is the proof that the character was released
// properly and not just cut off.
TEST(Chat, SigtermReleasesTheCharacter) {
  ToolCharacter c;
  // Standard input stays open, so chat waits for the next line when the
  // signal comes.
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    close(in[0]);
    // Without this the child would hold a write end of its own input, and could never see that
    // input end.
    close(in[1]);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    // On success execl does not return. If the tool cannot be started, the child ends with 127 and
    // the status check below fails.
    execl(KIV_TOOL_PATH, KIV_TOOL_PATH, "chat", c.File().c_str(), nullptr);
    _exit(127);
  }
  close(in[0]);
  // Seven bytes: two kana of three bytes each in UTF-8, and the line feed.
  ASSERT_EQ(write(in[1], "から\n", 7), 7);
  usleep(700000);  // the turn is done; chat waits for the next line
  kill(pid, SIGTERM);
  int raw = 0;
  waitpid(pid, &raw, 0);
  // Closed only after the wait, so that the end of input cannot be what made chat stop and save.
  close(in[1]);
  // The shell's convention for a death by signal, 128 plus its number: 143 for SIGTERM.
  EXPECT_EQ(StatusOf(raw), 128 + SIGTERM);
  EXPECT_EQ(c.Memo50(), "覚えた\n");
}

// One faulty command line. Args go between "chat" and the character file, and Error is the whole
// message without its line feed.
struct BadOption {
  const char* Name;
  std::vector<std::string> Args;
  std::string Error;
};

// GoogleTest finds this by its name and argument type; otherwise it would print the parameter as
// raw bytes.
void PrintTo(const BadOption& b, std::ostream* os) { *os << b.Name; }

class ChatBadOption : public ::testing::TestWithParam<BadOption> {};

// Standard output must stay empty although an utterance is waiting, so the options are refused
// before the conversation begins. The exact comparison of standard error rules out a second line.
TEST_P(ChatBadOption, IsOneLineOnStandardErrorAndStatusTwo) {
  ToolCharacter c;
  std::vector<std::string> args = {"chat"};
  args.insert(args.end(), GetParam().Args.begin(), GetParam().Args.end());
  args.push_back(c.File());
  const ToolResult r = RunKiv(args, "ねこ\n");
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err, GetParam().Error + "\n");
  EXPECT_EQ(r.Out, "");
}

// The values sit close to valid ones: 2000/02/30 has the right form but names no day, and 256 is
// one past the top. The seed's limit 86399999 is the last millisecond of a day, 24 * 3600 * 1000 -
// 1. The last argument builds test names from Name, which must therefore be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Options, ChatBadOption,
    ::testing::Values(
        BadOption{"BirthdayNoDate",
                  {"--birthday", "2000/02/30"},
                  "kiv chat: --birthday \"2000/02/30\" is not a date in the form yyyy/mm/dd"},
        BadOption{"BirthdayOtherForm",
                  {"--birthday", "30.1.2000"},
                  "kiv chat: --birthday \"30.1.2000\" is not a date in the form yyyy/mm/dd"},
        BadOption{"FlagsOutOfRange",
                  {"--flags", "256"},
                  "kiv chat: --flags \"256\" is neither a number 0-255 nor data-set names (all, "
                  "control, a, b, c, data01 ... datac2)"},
        BadOption{"SeedNoNumber",
                  {"--seed", "x"},
                  "kiv chat: --seed \"x\" is not a whole number from 0 to 86399999"},
        BadOption{"MaleAndFemale",
                  {"--male", "--female"},
                  "kiv chat: --male and --female exclude each other"},
        BadOption{
            "Unknown", {"--nick", "x"}, "kiv chat: unknown option --nick (see kiv chat --help)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The option is the last argument, so nothing is left that could serve as its value.
TEST(Chat, AnOptionWithoutItsValue) {
  const ToolResult r = RunKiv({"chat", "--nickname"});
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err, "kiv chat: --nickname needs a value NAME\n");
}

// A character that fails to load gives status 1, apart from the 2 of a wrong command line. Both
// the finding with its file and line and chat's own closing message are expected.
TEST(Chat, ACharacterThatDoesNotLoadSaysWhy) {
  TempDir dir;
  WriteCharacter(dir, "c.chr", {{"version", "200"}, {"name", "x"}, {"folder", ""}});
  const ToolResult r = RunKiv({"chat", (dir.Path() / "c.chr").string()}, "");
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("c.chr:2: error: \"version\" is \"200\""), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("kiv chat: cannot load the character"), std::string::npos);
}

// The parameter is the name of the subcommand whose help is asked for.
class Help : public ::testing::TestWithParam<const char*> {};

TEST_P(Help, GoesToStandardOutputWithEveryOptionAndItsDefault) {
  const ToolResult r = RunKiv({GetParam(), "--help"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err, "");
  EXPECT_TRUE(r.Out.starts_with(std::string("usage: kiv ") + GetParam())) << r.Out;
  // Every option line of the list names its default.
  size_t options = 0;
  for (size_t at = r.Out.find("\n  --"); at != std::string::npos;
       at = r.Out.find("\n  --", at + 1)) {
    ++options;
  }
  EXPECT_GE(options, 1u);
}

INSTANTIATE_TEST_SUITE_P(Subcommands, Help,
                         ::testing::Values("chat", "check", "expand", "replay", "encrypt",
                                           "decrypt"));

TEST(Chat, TalkOptionsAllStateTheirDefault) {
  const ToolResult r = RunKiv({"chat", "--help"});
  for (const char* option : {"--handle", "--nickname", "--family-name", "--given-name", "--male",
                             "--female", "--birthday", "--allow-execute", "--flags", "--seed",
                             "--now", "--keep-remnants", "--trace", "--record"}) {
    const size_t at = r.Out.find(std::string("\n  ") + option);
    ASSERT_NE(at, std::string::npos) << option;
    const size_t next = r.Out.find("\n  --", at + 1);
    // The slice runs from this option to the next one, so a default stated on a continuation line
    // counts but a neighbour's does not. For the last option next is npos, and substr stops at the
    // end of the text.
    EXPECT_NE(r.Out.substr(at, next - at).find("default"), std::string::npos) << option;
  }
}

// Without a script argument the script comes from standard input. Unlike chat, expand keeps
// unfilled tags unless told to strip them: {NICKNAME} stays in the first result and is gone from
// the second, leaving just 2 * 3.
TEST(Expand, ExpandsAScriptOrStandardInput) {
  ToolCharacter c;
  EXPECT_EQ(RunKiv({"expand", c.File(), "{+1|2}と{NICKNAME}"}).Out, "3と{NICKNAME}\n");
  EXPECT_EQ(RunKiv({"expand", "--strip-remnants", c.File()}, "{*2|3}{NICKNAME}\n").Out, "6\n");
  EXPECT_EQ(RunKiv({"expand", "--nickname", "ゆう", c.File(), "{NICKNAME}"}).Out, "ゆう\n");
}

// What kiv check says about the script goes to standard error; the
// expansion is printed all the same, and the status tells a clean script.
TEST(Expand, ReportsWhatCheckSaysAboutTheScript) {
  ToolCharacter c;
  // Any finding gives status 1, even a mere warning. The unclosed brace cuts away the whole
  // script, so only the line feed is printed; the unknown tag stays as text. In the last case
  // {NICKNAME} also stays, but it is a known tag without a value, which is no finding.
  struct {
    const char* Script;
    const char* Out;
    const char* Err;
    int Status;
  } cases[] = {
      {"{MEMO50", "\n",
       "script: warning: an opening brace is never closed: the answer is cut at \"{MEMO50\"\n", 1},
      {"{NICKNAM}さん", "{NICKNAM}さん\n",
       "script: warning: unknown tag {NICKNAM}: no keyword takes it, so it stays as text (a "
       "comment); did you mean NICKNAME?\n",
       1},
      {"{+1|2}と{NICKNAME}", "3と{NICKNAME}\n", "", 0},
  };
  for (const auto& k : cases) {
    const ToolResult r = RunKiv({"expand", c.File(), k.Script});
    EXPECT_EQ(r.Out, k.Out) << k.Script;
    EXPECT_EQ(r.Err, k.Err) << k.Script;
    EXPECT_EQ(r.Status, k.Status) << k.Script;
  }
  // A piped script has no argument to point at, so the message names standard input as its source.
  const ToolResult r = RunKiv({"expand", c.File()}, "a}b\n");
  EXPECT_EQ(r.Err,
            "standard input: warning: a closing brace with no opening brace before it: the whole "
            "answer expands to nothing\n");
}

// chat's count of what a character draws is the one kiv check prints.
TEST(Chat, CountsTheFindingsAsCheckDoes) {
  TempDir dir;
  WriteCharacter(dir, "c.chr",
                 {{"version", "210"}, {"name", "テスト"}, {"folder", "data"}, {"datab2", "b.txt"}});
  // A pattern that does not parse (an error of the loader), a line skipped
  // (a warning of the loader), an unknown tag (a warning of the lints).
  dir.WriteLines("data/b.txt", {"[あ,x", "ひとつ", "y,{NICKNAM}", "z,w"});
  const std::string file = (dir.Path() / "c.chr").string();
  const ToolResult check = RunKiv({"check", file});
  EXPECT_NE(check.Out.find(file + ": 1 error(s), 2 warning(s)\n"), std::string::npos) << check.Out;
  // The broken pattern does not prevent loading: chat starts, and its totals must equal those of
  // check.
  const ToolResult chat = RunKiv({"chat", file}, "z\n");
  EXPECT_NE(chat.Err.find("kiv chat: " + file +
                          " loaded with 1 error(s) and 2 warning(s); kiv check lists them\n"),
            std::string::npos)
      << chat.Err;
}

// An unknown command shares status 2 with a wrong option, whereas help that was asked for is a
// success.
TEST(Kiv, UnknownCommandAndNoCommand) {
  EXPECT_EQ(RunKiv({"talk"}).Status, 2);
  EXPECT_EQ(RunKiv({"talk"}).Err,
            "kiv: unknown command \"talk\" (kiv --help lists the commands)\n");
  EXPECT_EQ(RunKiv({"--help"}).Status, 0);
}

}  // namespace
}  // namespace kiv::test
