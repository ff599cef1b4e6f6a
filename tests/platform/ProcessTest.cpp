/*
 * Runs real child programs to check how a command line is split, how a program is started, waited
 * for and let go, and how a document is handed to the desktop opener. The programs are shell
 * scripts in a temporary folder that report through files; some run until a file named go appears,
 * so the test decides when they end. A process ID is read only once a marker or a rename shows
 * that it is fully written. The opener tests change PATH, which belongs to the whole process, and
 * set the old value again when the fixture goes.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/CommandLine.h"
#include "platform/Process.h"
#include "support/ProcessWatch.h"
#include "support/TestSupport.h"

namespace kiv::platform {
namespace {

using test::TempDir;
using test::U;
using test::Utf8;
namespace fs = std::filesystem;

using test::Alive;
using test::Eventually;
using test::Reaped;

void WriteExecutable(const TempDir& dir, const std::string& name, const std::string& text) {
  dir.WriteBytes(name, text);
  // By default this call replaces the whole mode, so the file ends as 0700 whatever the umask made
  // of it.
  fs::permissions(dir.Path() / name, fs::perms::owner_all);
}

void WriteScript(const TempDir& dir, const std::string& name, const std::string& body) {
  WriteExecutable(dir, name, "#!/bin/sh\n" + body + "\n");
}

// getline drops the line feed and yields nothing after a final one: "a\nb\n" gives two items and
// an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---------------------------------------------------------------------------

struct SplitCase {
  const char* line;
  std::vector<std::string> items;
};

TEST(SplitCommandLineTest, FollowsTheWindowsRuntimeRules) {
  // The program name has simpler rules than the arguments: its quotes only group and its
  // backslashes stay. In an argument, backslashes matter only before a quote, where each pair
  // gives one and an odd one left over makes the quote literal. So three backslashes and a quote
  // give one backslash and a quote, while two and a quote give one backslash and open a group. A
  // leading blank ends an empty program name.
  const SplitCase cases[] = {
      {"", {}},
      {"prog", {"prog"}},
      {"prog a  b\tc", {"prog", "a", "b", "c"}},
      {"prog a ", {"prog", "a"}},
      {R"(C:\chara\tool.exe "C:\chara\Result.txt" )",
       {R"(C:\chara\tool.exe)", R"(C:\chara\Result.txt)"}},
      {R"(C:\chara\tool.exe "C:\chara\Result.txt" 1 2)",
       {R"(C:\chara\tool.exe)", R"(C:\chara\Result.txt)", "1", "2"}},
      {R"("C:\my dir\tool.exe" x)", {R"(C:\my dir\tool.exe)", "x"}},
      {R"(C:\a"b c"\p.exe x)", {R"(C:\ab c\p.exe)", "x"}},  // program: quotes only group
      {R"(p\ x)", {R"(p\)", "x"}},                          // program: backslashes literal
      {R"(prog "a b" c)", {"prog", "a b", "c"}},
      {R"(prog a"b c"d)", {"prog", "ab cd"}},
      {R"(prog "")", {"prog", ""}},
      {R"(prog "a""b")", {"prog", R"(a"b)"}},
      {R"(prog a\b c\\d)", {"prog", R"(a\b)", R"(c\\d)"}},
      {R"(prog a\"b)", {"prog", R"(a"b)"}},
      {R"(prog a\\"b c")", {"prog", R"(a\b c)"}},
      {R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
      {R"(prog "a\\" b)", {"prog", R"(a\)", "b"}},
      {R"(prog "unterminated x)", {"prog", "unterminated x"}},
      {" x", {"", "x"}},
      {"prog 表 ソ", {"prog", "表", "ソ"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> items;
    for (const std::u16string& item : SplitCommandLine(U(c.line))) items.push_back(Utf8(item));
    EXPECT_EQ(items, c.items);
  }
}

TEST(SplitCommandLineTest, SplitsArgumentsWithoutAProgram) {
  // There is no program name here, so blanks alone give no item, whereas SplitCommandLine makes an
  // empty first item of a leading blank.
  const SplitCase cases[] = {
      {"", {}},
      {"  ", {}},
      {R"("C:\my dir\Result.txt" 1 2)", {R"(C:\my dir\Result.txt)", "1", "2"}},
      {R"(a\b "x y"z)", {R"(a\b)", "x yz"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> items;
    for (const std::u16string& item : SplitArguments(U(c.line))) items.push_back(Utf8(item));
    EXPECT_EQ(items, c.items);
  }
}

// ---------------------------------------------------------------------------

class ProcessTest : public ::testing::Test {
 protected:
  // Scripts take this path in without quotes, so a name used inside one must hold no blank or
  // shell sign; the folder with a blank is named from C++ only.
  std::string Path(const std::string& name) const { return (Dir.Path() / name).string(); }
  // Waits for the script's "pid" file and reads it.
  int ScriptPid() const {
    // The script makes the marker after writing its number. Waiting for "pid" itself could catch
    // that file while it is still empty.
    EXPECT_TRUE(Eventually([&] { return fs::exists(Dir.Path() / "pid.done"); }));
    return std::atoi(Dir.ReadBytes("pid").c_str());
  }

  TempDir Dir;
};

TEST_F(ProcessTest, StartsTheProgramWithItsArgumentVector) {
  // Each argument goes on a line of its own, so one that was split or joined shows up. Inside the
  // substitution $$ is still the script's shell, so its own descriptors are read and not those of
  // readlink, whose output is a pipe.
  WriteScript(Dir, "args.sh",
              "printf '%s\\n' \"$0\" \"$@\" > " + Path("args") + "\n" +
                  "fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n" +
                  "echo \"$fds\" > " + Path("fds") + "\npwd > " + Path("cwd"));
  // The program path is written the Windows way; the arguments are not paths.
  std::u16string program = U(Dir.Path().string()) + u"\\args.sh";
  TProcess process = StartProgram(program, U(R"("a b" c\d 表 ; $(touch x))"));
  ASSERT_TRUE(process.Valid());
  // The files are complete only once the script has ended, so a timeout here must stop the test.
  ASSERT_EQ(process.WaitFor(10'000), TWaitResult::Ended);
  EXPECT_EQ(process.ExitCode(), 0);

  // The shell signs arrive as plain text: the semicolon is an item, and $(touch x) is merely cut
  // at its blank into two.
  EXPECT_EQ(
      Lines(Dir.ReadBytes("args")),
      (std::vector<std::string>{Path("args.sh"), "a b", R"(c\d)", "表", ";", "$(touch", "x)"}));
  // None of the caller's standard streams is passed on; a program that outlives the caller could
  // otherwise hold its pipes open.
  EXPECT_EQ(Lines(Dir.ReadBytes("fds")),
            (std::vector<std::string>{"/dev/null", "/dev/null", "/dev/null"}));
  EXPECT_EQ(Lines(Dir.ReadBytes("cwd")), std::vector<std::string>{fs::current_path().string()});
}

// The program is its whole path: a file that names a shorter start of it,
// up to a blank, is never started instead (as Windows would for an unquoted
// command line).
TEST_F(ProcessTest, TakesTheProgramPathWholeBlanksIncluded) {
  fs::create_directories(Dir.Path() / "my tools");
  WriteScript(Dir, "my tools/args.sh", "printf '%s\\n' \"$0\" \"$@\" > " + Path("args"));
  // This is the file that a cut at the first blank of "my tools/args.sh" would find; it leaves a
  // trace if it ever runs.
  WriteScript(Dir, "my", "echo shadow > " + Path("shadow"));
  TProcess process = StartProgram(U(Path("my tools/args.sh")), u"\"a b\" c");
  ASSERT_TRUE(process.Valid());
  ASSERT_EQ(process.WaitFor(10'000), TWaitResult::Ended);
  EXPECT_EQ(Lines(Dir.ReadBytes("args")),
            (std::vector<std::string>{Path("my tools/args.sh"), "a b", "c"}));
  EXPECT_FALSE(fs::exists(Dir.Path() / "shadow"));

  // With the right file gone, the shorter name is still there to be found, and the start has to
  // fail all the same.
  fs::remove(Dir.Path() / "my tools/args.sh");
  EXPECT_FALSE(StartProgram(U(Path("my tools/args.sh")), u"x").Valid());
  EXPECT_FALSE(fs::exists(Dir.Path() / "shadow"));
}

// Without a "#!" line the shell reads the file as its script; the arguments
// still arrive one by one, none of them interpreted.
TEST_F(ProcessTest, RunsAnExecutableScriptWithoutInterpreterLine) {
  WriteExecutable(Dir, "bare.sh", "printf '%s\\n' \"$0\" \"$@\" > " + Path("args") + "\n");
  // The second argument holds no blank and so stays whole. A shell that evaluated it would end a
  // command at the semicolon, read $IFS as a blank and create the file x.
  TProcess process = StartProgram(U(Path("bare.sh")), U("\"a b\" ;touch$IFS" + Path("x")));
  ASSERT_TRUE(process.Valid());
  ASSERT_EQ(process.WaitFor(10'000), TWaitResult::Ended);
  EXPECT_EQ(process.ExitCode(), 0);
  EXPECT_EQ(Lines(Dir.ReadBytes("args")),
            (std::vector<std::string>{Path("bare.sh"), "a b", ";touch$IFS" + Path("x")}));
  EXPECT_FALSE(fs::exists(Dir.Path() / "x"));
}

TEST_F(ProcessTest, GivesNoHandleForAProgramThatCannotStart) {
  Dir.WriteBytes("plain.sh", "#!/bin/sh\n");
  // Without any execute bit the start is refused on Linux even for root.
  fs::permissions(Dir.Path() / "plain.sh", fs::perms::owner_read | fs::perms::owner_write);
  // The file itself exists and may be executed; only the exec call finds that its interpreter is
  // missing. A check of the file beforehand would not notice, so the failure of exec has to reach
  // the caller.
  WriteExecutable(Dir, "bad-interpreter.sh", "#!/nonexistent/interpreter\n");
  fs::create_directory(Dir.Path() / "folder");

  const std::string lines[] = {
      "", "   ", Path("missing.sh"), Path("plain.sh"), Path("bad-interpreter.sh"), Path("folder")};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(StartProgram(U(line), u"a").Valid());
  }
}

TEST_F(ProcessTest, WaitsWithATimeoutAndReportsTheExitCode) {
  // The script polls for "go", so it is still running during both short waits below, however slow
  // the machine is.
  WriteScript(Dir, "wait.sh",
              "echo $$ > " + Path("pid") + "; touch " + Path("pid.done") + "\nwhile [ ! -e " +
                  Path("go") + " ]; do sleep 0.02; done\nexit 3");
  TProcess process = StartProgram(U(Path("wait.sh")), u"");
  ASSERT_TRUE(process.Valid());
  // Inside the script $$ is the process that runs it, so equal numbers show that Id names the
  // program itself and not a helper in between.
  EXPECT_EQ(ScriptPid(), process.Id());
  // A timeout of zero only asks for the state. Neither timed wait may use up the result, since the
  // exit code is read after a later one.
  EXPECT_EQ(process.WaitFor(0), TWaitResult::TimedOut);
  EXPECT_EQ(process.WaitFor(20), TWaitResult::TimedOut);

  Dir.WriteBytes("go", "");
  ASSERT_EQ(process.WaitFor(10'000), TWaitResult::Ended);
  EXPECT_EQ(process.ExitCode(), 3);
  EXPECT_EQ(process.WaitFor(0), TWaitResult::Ended);  // stays ended, nothing left to reap
  // An object that holds no process has nothing to wait for, which is neither an end nor a
  // timeout.
  EXPECT_EQ(TProcess().WaitFor(0), TWaitResult::Failed);
}

TEST_F(ProcessTest, ClosingLeavesTheProgramRunningAndReapsItWhenItEnds) {
  WriteScript(Dir, "wait.sh",
              "echo $$ > " + Path("pid") + "; touch " + Path("pid.done") + "\nwhile [ ! -e " +
                  Path("go") + " ]; do sleep 0.02; done");
  TProcess process = StartProgram(U(Path("wait.sh")), u"");
  ASSERT_TRUE(process.Valid());
  // Taken before Close, because afterwards the number is the only way left to follow the program.
  int pid = ScriptPid();
  // Never this process's child: nothing here has to reap it, so a host may
  // unload the library while it runs.
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  process.Close();
  EXPECT_FALSE(process.Valid());
  // Closing gives up the handle and sends the program no signal that ends it.
  EXPECT_TRUE(Alive(pid));

  Dir.WriteBytes("go", "");
  EXPECT_TRUE(Eventually([&] { return Reaped(pid); })) << "left as a zombie";
}

// ---------------------------------------------------------------------------

// A stand-in for the desktop opener, first on PATH while the fixture lives.
class ShellOpenTest : public ::testing::Test {
 protected:
  // The old value also stays as the tail of the new one, because the scripts need mv and sleep
  // from it.
  ShellOpenTest() : FOldPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
    fs::create_directory(Dir.Path() / "bin");
    fs::create_directory(Dir.Path() / "data");
    setenv("PATH", ((Dir.Path() / "bin").string() + ":" + FOldPath).c_str(), 1);
  }
  ~ShellOpenTest() override { setenv("PATH", FOldPath.c_str(), 1); }

  // The opener records its arguments and folder in "opened" (complete once
  // the file is there), then exits with the code.
  void WriteOpener(int exitCode) {
    // Everything is written to "opening" first; the rename then makes the whole record appear
    // under the awaited name in one step.
    WriteScript(Dir, "bin/xdg-open",
                "printf '%s\\n' \"$@\" > " + Path("opening") + "\npwd >> " + Path("opening") +
                    "\nmv " + Path("opening") + " " + Path("opened") + "\nexit " +
                    std::to_string(exitCode));
  }
  // The record is removed once read, so the next case waits for its own and does not take this
  // one. An empty list means that none appeared in time, as a real record has at least the
  // folder's line.
  std::vector<std::string> Opened() {
    if (!Eventually([&] { return fs::exists(Dir.Path() / "opened"); })) return {};
    std::vector<std::string> lines = Lines(Dir.ReadBytes("opened"));
    fs::remove(Dir.Path() / "opened");
    return lines;
  }
  std::string Path(const std::string& name) const { return (Dir.Path() / name).string(); }
  std::u16string DataFolder() const { return U(Path("data") + "/"); }

  TempDir Dir;

 private:
  std::string FOldPath;
};

TEST_F(ShellOpenTest, OpensTheTargetAsOneArgumentInTheFolder) {
  WriteOpener(0);
  // A file's backslashes become slashes, and a blank or semicolon does not split it: docs\a.txt;
  // rm -rf x stays one argument. An address with a scheme goes through unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"read me.txt", "read me.txt"},
      {R"(docs\a.txt; rm -rf x)", "docs/a.txt; rm -rf x"},
      {"-x.txt", "./-x.txt"},  // never taken for an option of the opener
      {"http://example.com/?a=1&b=2", "http://example.com/?a=1&b=2"},
  };
  for (const auto& [target, seen] : cases) {
    SCOPED_TRACE(target);
    EXPECT_TRUE(ShellOpen(U(target), DataFolder()));
    // Exactly two lines are expected, the target and the folder; a target passed on in pieces
    // would add more.
    EXPECT_EQ(Opened(), (std::vector<std::string>{seen, Path("data")}));
  }
}

// Whether the opener then finds a program is its own affair: started is true.
TEST_F(ShellOpenTest, TrueWhenTheOpenerStartedFalseWhenThereIsNone) {
  WriteOpener(1);
  EXPECT_TRUE(ShellOpen(u"readme.txt", DataFolder()));
  // Waiting for the record also makes sure that the opener has got this far before its script is
  // removed.
  EXPECT_FALSE(Opened().empty());

  fs::remove(Dir.Path() / "bin/xdg-open");
  // PATH shrinks to the folder that is now empty, so an opener installed on the machine is not
  // found either.
  setenv("PATH", (Dir.Path() / "bin").string().c_str(), 1);
  EXPECT_FALSE(ShellOpen(u"readme.txt", DataFolder()));
}

// Without a desktop the opener runs the document's program in the
// foreground: the call must not wait for it, and the opener, detached from
// the caller's session, is reaped once it ends.
TEST_F(ShellOpenTest, ReturnsWhileTheOpenerRunsAndReapsItLater) {
  // The number appears under its final name by a rename, so the conversion below never meets an
  // empty file.
  WriteScript(Dir, "bin/xdg-open",
              "echo $$ > " + Path("pid.part") + "; mv " + Path("pid.part") + " " + Path("pid") +
                  "\nwhile [ ! -e " + Path("go") + " ]; do sleep 0.02; done");
  EXPECT_TRUE(ShellOpen(u"readme.txt", DataFolder()));
  ASSERT_TRUE(Eventually([&] { return fs::exists(Dir.Path() / "pid"); }));
  const int pid = std::stoi(Dir.ReadBytes("pid"));
  EXPECT_TRUE(Alive(pid)) << "the call waited for the opener";
  // A session ID equals the process ID only for the leader of a session, so the opener has one of
  // its own.
  EXPECT_EQ(getsid(pid), pid);

  Dir.WriteBytes("go", "");
  EXPECT_TRUE(Eventually([&] { return Reaped(pid); })) << "left as a zombie";
}

TEST_F(ShellOpenTest, FailsForAFolderThatDoesNotExist) {
  WriteOpener(0);
  EXPECT_FALSE(ShellOpen(u"readme.txt", U(Path("nowhere") + "/")));
  EXPECT_FALSE(fs::exists(Dir.Path() / "opened"));
}

}  // namespace
}  // namespace kiv::platform
