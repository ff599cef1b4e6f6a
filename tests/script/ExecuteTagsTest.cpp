#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "Character/Script/CharacterState.h"
#include "Character/Script/Entrust.h"
#include "Character/Script/ExpandScript.h"
#include "Character/Script/Tag.h"
#include "Utils/TextUtils.h"
#include "support/ProcessWatch.h"
#include "support/TestSupport.h"

namespace kiv {
namespace {

using test::Ansi;
using test::TempDir;
using test::U;
using test::Utf8;
namespace fs = std::filesystem;

using test::Alive;
using test::Eventually;
using test::Reaped;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A character whose data folder is a temporary folder, with the execution
// switch on, and a stand-in for the desktop opener first on PATH that records
// what it was asked to open and where.
class ExecuteTagsTest : public ::testing::Test {
 protected:
  ExecuteTagsTest() : FOldPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
    State->FDataFolder = U(Dir.Path().string() + "/");
    State->FAllowExecute = true;
    fs::create_directory(Dir.Path() / "bin");
    WriteExecutable("bin/xdg-open", "printf '%s\\n' \"$1\" \"$(pwd)\" > " + Path("opening") +
                                        "\nmv " + Path("opening") + " " + Path("opened") +
                                        "\nexit 0");
    setenv("PATH", ((Dir.Path() / "bin").string() + ":" + FOldPath).c_str(), 1);
  }
  ~ExecuteTagsTest() override {
    setenv("PATH", FOldPath.c_str(), 1);
    // Programs still waiting for their go file end now.
    for (const auto& entry : fs::directory_iterator(Dir.Path())) {
      if (entry.path().extension() == ".sh")
        Dir.WriteBytes(entry.path().stem().string() + ".go", "");
    }
  }

  std::string Path(const std::string& name) const { return (Dir.Path() / name).string(); }

  void WriteExecutable(const std::string& name, const std::string& body) {
    Dir.WriteBytes(name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(Dir.Path() / name, fs::perms::owner_all);
  }

  // A program NAME.sh in the data folder: it records its arguments
  // (NAME.args) and its pid (NAME.pid), waits for NAME.go, then writes two
  // lines into the file its first argument names.
  void WriteTool(const std::string& name) {
    auto quoted = [&](const std::string& suffix) {
      return std::string("'").append(Path(name + suffix)).append("'");
    };
    WriteExecutable(name + ".sh", "printf '%s\\n' \"$0\" \"$@\" > " + quoted(".args") +
                                      "\necho $$ > " + quoted(".tmp") + "; mv " + quoted(".tmp") +
                                      " " + quoted(".pid") + "\nwhile [ ! -e " + quoted(".go") +
                                      " ]; do sleep 0.02; done\nprintf '" + Ansi("結果") +
                                      " 1\\r\\nline 2\\r\\n' > \"$1\"");
  }
  // The pid of a started tool, once it has recorded it.
  int ToolPid(const std::string& name) const {
    EXPECT_TRUE(Eventually([&] { return fs::exists(Dir.Path() / (name + ".pid")); }));
    return std::atoi(Dir.ReadBytes(name + ".pid").c_str());
  }
  void LetFinish(const std::string& name) const { Dir.WriteBytes(name + ".go", ""); }

  std::string Expand(const std::string& text) { return Utf8(ExpandScript(*State, U(text))); }

  // What the opener recorded, once it has (SHELL: does not wait for it).
  std::vector<std::string> Opened() const {
    if (!Eventually([&] { return fs::exists(Dir.Path() / "opened"); })) return {};
    return Lines(Dir.ReadBytes("opened"));
  }

  // Calls one handler directly with the tag text R.
  std::string Call(TTagHandler handler, const std::string& r) {
    std::u16string R = U(r);
    std::u16string N = NormalizeText(R);
    int P = static_cast<int>(N.find(u'|') + 1);  // npos + 1 is 0
    return Utf8(handler(TTag{*State, R, N, static_cast<int>(N.size()), P, 0}));
  }

  TempDir Dir;
  std::unique_ptr<TCharacterState> State = std::make_unique<TCharacterState>();

 private:
  std::string FOldPath;
};

TEST_F(ExecuteTagsTest, PermissionOffStartsNothing) {
  WriteTool("tool");
  State->FAllowExecute = false;
  const std::pair<const char*, const char*> cases[] = {
      {"{ALLOWEXECUTE}", "False"},
      {"{SHELL:readme.txt}", "False"},
      {"{ENTRUSTtool.sh|a}", "False"},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Expand(text), value);
  }
  EXPECT_EQ(State->FEntrust, nullptr);
  EXPECT_FALSE(fs::exists(Dir.Path() / "opened"));

  State->FAllowExecute = true;
  EXPECT_EQ(Expand("{ALLOWEXECUTE}"), "True");
  EXPECT_EQ(Call(tags::AllowExecute, "ALLOWEXECUTE"), "True");
}

TEST_F(ExecuteTagsTest, EntrustPassesTheResultPathAndTheArguments) {
  const std::string tool = Path("tool.sh");
  const std::string result = Path("Result.txt");
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"{ENTRUSTtool.sh|a b}", {tool, result, "a", "b"}},
      {"{ENTRUSTtool.sh|}", {tool, result}},
      {R"({ENTRUSTtool.sh|"x y" z\"w})", {tool, result, "x y", R"(z"w)"}},
      {"{ENTRUSTtool.sh|a; rm -rf $HOME}", {tool, result, "a;", "rm", "-rf", "$HOME"}},
      {"{entrusttool.sh｜表}", {tool, result, "表"}},  // a full-width bar splits too
  };
  for (const auto& [text, argv] : cases) {
    SCOPED_TRACE(text);
    WriteTool("tool");
    EXPECT_EQ(Expand(text), "True");
    ToolPid("tool");
    EXPECT_EQ(Lines(Dir.ReadBytes("tool.args")), argv);
    LetFinish("tool");
    ASSERT_TRUE(Eventually([&] { return State->FEntrustDone.load(); }));
    State->DisposeEntrust();
    fs::remove(Dir.Path() / "tool.pid");
    fs::remove(Dir.Path() / "tool.go");
  }
}

// The program is the data folder and its name as one path: an executable
// file "my" beside the folder "my chara" is never started in its place.
TEST_F(ExecuteTagsTest, EntrustWorksInADataFolderWithBlanks) {
  fs::create_directory(Dir.Path() / "my chara");
  State->FDataFolder = U(Path("my chara") + "/");
  WriteExecutable("my", "printf '%s\\n' \"$@\" > " + Path("shadow"));
  WriteTool("my chara/tool");
  ASSERT_EQ(Expand("{ENTRUSTtool.sh|x}"), "True");
  ToolPid("my chara/tool");
  EXPECT_EQ(Lines(Dir.ReadBytes("my chara/tool.args")),
            (std::vector<std::string>{Path("my chara/tool.sh"), Path("my chara/Result.txt"), "x"}));
  LetFinish("my chara/tool");
  EXPECT_TRUE(Eventually([&] { return State->FEntrustDone.load(); }));

  EXPECT_EQ(Expand("{ENTRUSTmissing.sh|x}"), "False");
  EXPECT_FALSE(fs::exists(Dir.Path() / "shadow"));
}

TEST_F(ExecuteTagsTest, EntrustWithoutBarIsNotTaken) {
  WriteTool("tool");
  EXPECT_EQ(Expand("{ENTRUSTtool.sh}"), "{ENTRUSTtool.sh}");
  EXPECT_EQ(State->FEntrust, nullptr);
}

TEST_F(ExecuteTagsTest, EntrustOfAProgramThatCannotStartGivesFalse) {
  Dir.WriteBytes("plain.sh", "#!/bin/sh\n");  // not executable
  for (const char* text : {"{ENTRUSTmissing.sh|a}", "{ENTRUSTplain.sh|a}", "{ENTRUST|a}"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Expand(text), "False");
    EXPECT_EQ(State->FEntrust, nullptr);
    EXPECT_FALSE(State->FEntrustDone);
  }
}

TEST_F(ExecuteTagsTest, EndEntrustReportsTheEndOnceAndResultReadsTheFirstLine) {
  WriteTool("tool");
  ASSERT_EQ(Expand("{ENTRUSTtool.sh|}"), "True");
  ToolPid("tool");
  EXPECT_EQ(Expand("{ENDENTRUST}"), "False");

  LetFinish("tool");
  ASSERT_TRUE(Eventually([&] { return State->FEntrustDone.load(); }));
  EXPECT_EQ(Expand("{ENDENTRUST}"), "True");
  EXPECT_EQ(Expand("{ENDENTRUST}"), "False");

  EXPECT_EQ(Expand("{RESULT}"), "結果 1");
  EXPECT_FALSE(fs::exists(Dir.Path() / "Result.txt"));
  // No result file: the empty value, left as a remnant at the top level.
  EXPECT_EQ(Call(tags::Result, "RESULT"), "");
  EXPECT_EQ(Expand("{RESULT}"), "{RESULT}");
}

TEST_F(ExecuteTagsTest, EndEntrustAndResultWorkWithoutPermission) {
  State->FAllowExecute = false;
  Dir.WriteLines("Result.txt", {"答え", "二行目"});
  EXPECT_EQ(Expand("{RESULT}"), "答え");
  EXPECT_FALSE(fs::exists(Dir.Path() / "Result.txt"));
  State->FEntrustDone = true;
  EXPECT_EQ(Expand("{ENDENTRUST}"), "True");
  EXPECT_EQ(Expand("{ENDENTRUST}"), "False");
}

// A data folder written the Windows way ("sub\\", from a character file)
// names for the program the same result file that RESULT reads.
TEST_F(ExecuteTagsTest, EntrustInAFolderWrittenWithBackslashes) {
  fs::create_directory(Dir.Path() / "sub");
  State->FDataFolder = U(Dir.Path().string() + "\\sub\\");
  WriteTool("sub/tool");
  ASSERT_EQ(Expand("{ENTRUSTtool.sh|x}"), "True");
  ToolPid("sub/tool");
  EXPECT_EQ(Lines(Dir.ReadBytes("sub/tool.args")),
            (std::vector<std::string>{Path("sub/tool.sh"), Path("sub/Result.txt"), "x"}));
  LetFinish("sub/tool");
  ASSERT_TRUE(Eventually([&] { return State->FEntrustDone.load(); }));
  EXPECT_EQ(Expand("{RESULT}"), "結果 1");
}

TEST_F(ExecuteTagsTest, SecondEntrustReplacesTheWatcherAndLeavesTheFirstProgramRunning) {
  WriteTool("first");
  WriteTool("second");
  ASSERT_EQ(Expand("{ENTRUSTfirst.sh|}"), "True");
  int first = ToolPid("first");

  ASSERT_EQ(Expand("{ENTRUSTsecond.sh|}"), "True");
  EXPECT_FALSE(State->FEntrustDone) << "cleared when the second program started";
  ASSERT_NE(State->FEntrust, nullptr);
  int second = ToolPid("second");
  EXPECT_TRUE(Alive(first));

  // Only the second program is watched now.
  LetFinish("first");
  EXPECT_TRUE(Eventually([&] { return Reaped(first); })) << "left as a zombie";
  EXPECT_FALSE(State->FEntrustDone);
  LetFinish("second");
  EXPECT_TRUE(Eventually([&] { return State->FEntrustDone.load(); }));
  EXPECT_TRUE(Eventually([&] { return Reaped(second); }));
}

TEST_F(ExecuteTagsTest, FailedSecondEntrustStillStopsTheFirstWatcher) {
  WriteTool("first");
  ASSERT_EQ(Expand("{ENTRUSTfirst.sh|}"), "True");
  int first = ToolPid("first");

  EXPECT_EQ(Expand("{ENTRUSTmissing.sh|}"), "False");
  EXPECT_EQ(State->FEntrust, nullptr);
  EXPECT_TRUE(State->FEntrustDone) << "reported by the stopped watcher";
  EXPECT_TRUE(Alive(first));

  LetFinish("first");
  EXPECT_TRUE(Eventually([&] { return Reaped(first); })) << "left as a zombie";
}

TEST_F(ExecuteTagsTest, DestroyingTheCharacterLeavesItsProgramRunning) {
  WriteTool("tool");
  ASSERT_EQ(Expand("{ENTRUSTtool.sh|}"), "True");
  int pid = ToolPid("tool");

  State.reset();
  EXPECT_TRUE(Alive(pid));

  LetFinish("tool");
  EXPECT_TRUE(Eventually([&] { return Reaped(pid); })) << "left as a zombie";
  EXPECT_TRUE(Eventually([&] { return fs::exists(Dir.Path() / "Result.txt"); }));
}

TEST_F(ExecuteTagsTest, ShellRefusesProgramsAndOpensEverythingElse) {
  struct Case {
    const char* r;
    const char* value;
    const char* opened;  // nullptr: the opener must not run
  };
  const Case cases[] = {
      {"SHELL:setup.exe", "False", nullptr},
      {"SHELL:Setup.EXE", "False", nullptr},
      {R"(SHELL:tools\setup.Exe)", "False", nullptr},
      {"SHELL:c:setup.exe", "False", nullptr},
      {"shell:readme.txt", "True", "readme.txt"},
      {"SHELL:a.exe.txt", "True", "a.exe.txt"},
      {R"(SHELL:setup.exe\readme)", "True", "setup.exe/readme"},
      {"SHELL:setup.exe:x", "True", "setup.exe:x"},
      {"SHELL:setup.exe ; rm x", "True", "setup.exe ; rm x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    fs::remove(Dir.Path() / "opened");
    EXPECT_EQ(Call(tags::Shell, c.r), c.value);
    if (c.opened == nullptr) {
      EXPECT_FALSE(fs::exists(Dir.Path() / "opened"));
    } else {
      EXPECT_EQ(Opened(), (std::vector<std::string>{c.opened, Dir.Path().string()}));
    }
  }
}

// The document is handed over and the call returns: "True" once the opener
// started, whatever it then does; "False" only when there is no opener.
TEST_F(ExecuteTagsTest, ShellGivesTrueOnceTheOpenerStarted) {
  WriteExecutable("bin/xdg-open", "exit 4");
  EXPECT_EQ(Expand("{SHELL:readme.txt}"), "True");

  // An opener that runs the document's program in the foreground.
  WriteExecutable("bin/xdg-open", "echo $$ > " + Path("opener.tmp") + "; mv " + Path("opener.tmp") +
                                      " " + Path("opener.pid") + "\nwhile [ ! -e " +
                                      Path("opener.go") + " ]; do sleep 0.02; done");
  EXPECT_EQ(Expand("{SHELL:readme.txt}"), "True");
  ASSERT_TRUE(Eventually([&] { return fs::exists(Dir.Path() / "opener.pid"); }));
  const int pid = std::atoi(Dir.ReadBytes("opener.pid").c_str());
  EXPECT_TRUE(Alive(pid)) << "SHELL: waited for the opener";
  Dir.WriteBytes("opener.go", "");
  EXPECT_TRUE(Eventually([&] { return Reaped(pid); })) << "left as a zombie";

  fs::remove(Dir.Path() / "bin/xdg-open");
  setenv("PATH", (Dir.Path() / "bin").string().c_str(), 1);
  EXPECT_EQ(Expand("{SHELL:readme.txt}"), "False");
}

// A program that opens its result file at its start and writes it at its
// end: while it runs, RESULT fails and leaves the file, so the result is not
// lost to a read in between.
TEST_F(ExecuteTagsTest, ResultWaitsWhileTheWatchedProgramRuns) {
  auto quoted = [&](const std::string& name) { return "'" + Path(name) + "'"; };
  WriteExecutable("late.sh", "exec 3> \"$1\"\necho $$ > " + quoted("late.tmp") + "; mv " +
                                 quoted("late.tmp") + " " + quoted("late.pid") + "\nwhile [ ! -e " +
                                 quoted("late.go") +
                                 " ]; do sleep 0.02; done\nprintf 'late\\r\\n' >&3");
  ASSERT_EQ(Expand("{ENTRUSTlate.sh|}"), "True");
  ToolPid("late");
  ASSERT_TRUE(fs::exists(Dir.Path() / "Result.txt"));
  EXPECT_TRUE(State->EntrustedProgramRunning());
  EXPECT_EQ(Call(tags::Result, "RESULT"), "");
  EXPECT_EQ(Expand("{RESULT}"), "{RESULT}");
  EXPECT_TRUE(fs::exists(Dir.Path() / "Result.txt")) << "deleted while the program held it";

  LetFinish("late");
  ASSERT_TRUE(Eventually([&] { return State->FEntrustDone.load(); }));
  EXPECT_FALSE(State->EntrustedProgramRunning());
  EXPECT_EQ(Expand("{RESULT}"), "late");
  EXPECT_FALSE(fs::exists(Dir.Path() / "Result.txt"));
}

}  // namespace
}  // namespace kiv
