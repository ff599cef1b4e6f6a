// A character's variables file under faults: a process killed (SIGKILL) at
// random points of a long run of saves, and every step of writing and
// reading made to fail in turn. After each, the variables file is the
// previous one intact or the new one complete, never a mix or an empty file,
// and a failed read never changes a loaded character.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "Character/Character.h"
#include "CharacterFolder.h"
#include "Errors.h"
#include "support/FileFaults.h"

namespace kiv {
namespace {

using test::TCall;
using test::TempDir;
using test::TFault;
using test::TFaultPlan;

const TCall kCalls[] = {TCall::Open,  TCall::Read,  TCall::Write,
                        TCall::Fsync, TCall::Close, TCall::Rename};

// The text slot 50 holds in save number i: lengths differ widely, so that a
// file cut short or mixed from two saves shows.
std::string SlotText(int i) { return "save" + std::to_string(i) + std::string(i % 7 * 300, 'x'); }

// The save number the variables file holds, or -1 when it is no complete
// file of one save (the file of the first load holds no number: -2).
int SaveNumberIn(const std::string& bytes) {
  const test::VariablesFile file = test::ReadVariablesFile(bytes);
  if (file.Lines.size() != 150) return -1;
  if (file.Lines[0].empty()) return file.Lines[50] == "0" && file.Lines[149] == "False" ? -2 : -1;
  const int number = std::atoi(file.Lines[0].c_str() + 4);
  if (file.Lines[0] != SlotText(number)) return -1;
  if (file.Lines[50] != std::to_string(number) || file.Lines[149] != "True") return -1;
  return number;
}

TEST(SaveFault, KilledAtRandomPointsOfALongRunOfSaves) {
  TempDir dir;
  test::WriteCharacter(dir, "k.chr", {{"version", "210"}, {"name", "Kay"}, {"datac2", "c.txt"}});
  dir.WriteLines("c.txt", {"c"});
  std::mt19937 random(4711);
  int lastSeen = -2;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves without end, each a release of the character, until killed.
      try {
        for (int i = std::max(lastSeen + 1, 0);; ++i) {
          TCharacter character(dir.File("k.chr"));
          character.TextVar[50] = test::U(SlotText(i));
          character.NumVar[50] = i;
          character.FlagVar[99] = true;
        }
      } catch (...) {
      }
      _exit(1);  // never returns into the test runner
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 250));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    if (lastSeen == -2 && !std::filesystem::exists(dir.Path() / "k.tvs")) continue;  // not yet
    const int number = SaveNumberIn(dir.ReadBytes("k.tvs"));
    ASSERT_NE(number, -1) << "the variables file is no complete save";
    ASSERT_GE(number, lastSeen);
    lastSeen = number;
  }
  EXPECT_GE(lastSeen, 1) << "the writer never finished a save";
  // The file reads back as the last complete save.
  TCharacter character(dir.File("k.chr"));
  if (lastSeen >= 0) {
    EXPECT_EQ(test::Utf8(character.TextVar[50]), SlotText(lastSeen));
  }
}

class SaveFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFullCharacter(dir);
    Save(0);
  }
  std::unique_ptr<TCharacter> Load() { return std::make_unique<TCharacter>(dir.File("tess.chr")); }
  // Loads the character and releases it holding save number i.
  void Save(int i) {
    auto character = Load();
    Fill(*character, i);
  }
  static void Fill(TCharacter& character, int i) {
    character.TextVar[50] = test::U(SlotText(i));
    character.NumVar[50] = i;
    character.FlagVar[99] = true;
  }
  int SavedNumber() const { return SaveNumberIn(dir.ReadBytes("data/tess.tvs")); }

  TempDir dir;
};

// The release of a character writes its variables file; whichever step of
// that write fails, the file holds the previous save or the new one.
TEST_F(SaveFaultTest, EveryFailedStepOfAReleaseKeepsAWholeFile) {
  int save = 0;
  for (TCall call : kCalls) {
    for (TFault fault : {TFault::Fail, TFault::ShortWrite}) {
      if (fault == TFault::ShortWrite && call != TCall::Write) continue;
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(test::CallName(call)) + " " + test::FaultName(fault) +
                     " at call " + std::to_string(nth));
        auto character = Load();
        Fill(*character, ++save);
        bool struck = false;
        {
          TFaultPlan plan(call, nth, fault);
          character.reset();  // the release swallows a failed write
          struck = plan.Struck();
        }
        const int number = SavedNumber();
        EXPECT_TRUE(number == save || number == save - 1) << "the file holds " << number;
        if (number == save - 1) {
          EXPECT_TRUE(struck);
        }
        if (!struck) break;
        Save(save);  // the next round starts from a file of this save
        ASSERT_LT(nth, 1000);
      }
    }
  }
}

// On a full disk the release cannot write the longer file; whether it would
// replace the file or (in a folder that refuses new files) write it in place,
// the file holds the previous save, every variable of it.
TEST_F(SaveFaultTest, AReleaseOnAFullDiskKeepsThePreviousSave) {
  for (const bool refusing : {false, true}) {
    SCOPED_TRACE(refusing ? "written in place" : "replaced");
    auto character = Load();
    Fill(*character, 1);  // a longer text than save 0's
    {
      TFaultPlan plan(TCall::Open, 0, TFault::Fail, {.RefusesNewFiles = refusing, .Full = true});
      character.reset();
    }
    EXPECT_EQ(SavedNumber(), 0);
    EXPECT_EQ(test::Utf8(Load()->TextVar[50]), SlotText(0));
  }
}

// A read that fails while a character loads (its data files, its variables
// file) makes the load fail; a load that succeeds is the whole character.
TEST_F(SaveFaultTest, AFailedReadFailsTheLoadOrNothingAtAll) {
  auto reference = Load();
  for (TCall call : {TCall::Open, TCall::Read}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(test::CallName(call)) + " fails at call " + std::to_string(nth));
      std::unique_ptr<TCharacter> character;
      bool struck = false;
      {
        TFaultPlan plan(call, nth, TFault::Fail);
        try {
          character = Load();
        } catch (const EFileError&) {
        }
        struck = plan.Struck();
      }
      if (character) {
        EXPECT_EQ(character->TextVar[50], reference->TextVar[50]);
        EXPECT_EQ(character->NumVar[50], reference->NumVar[50]);
        EXPECT_EQ(character->DataSet(dsDataB2).Available(),
                  reference->DataSet(dsDataB2).Available());
        EXPECT_EQ(character->DataSet(dsDataC2).Available(),
                  reference->DataSet(dsDataC2).Available());
        EXPECT_EQ(character->DataSet(dsData01).Available(),
                  reference->DataSet(dsData01).Available());
      } else {
        EXPECT_TRUE(struck);
      }
      character.reset();
      EXPECT_EQ(SavedNumber(), 0) << "the variables file changed";
      if (!struck) break;
      ASSERT_LT(nth, 1000);
    }
  }
}

// A result file that cannot be read gives the empty value; the file stays
// for a later try and the character is as it was.
TEST_F(SaveFaultTest, AFailedReadOfTheResultFileChangesNothing) {
  auto character = Load();
  dir.WriteLines("data/Result.txt", {"answer"});
  const auto before = character->TextVar;
  for (TCall call : {TCall::Open, TCall::Read}) {
    TFaultPlan plan(call, 1, TFault::Fail);
    EXPECT_EQ(test::Utf8(character->ExpandScript(u"[{RESULT}]")), "[{RESULT}]");
    EXPECT_TRUE(plan.Struck());
  }
  EXPECT_EQ(character->TextVar, before);
  EXPECT_EQ(test::Utf8(character->ExpandScript(u"[{RESULT}]")), "[answer]");
}

}  // namespace
}  // namespace kiv
