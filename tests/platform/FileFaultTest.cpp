// Writing and reading text files with every step made to fail in turn (the
// n-th open, read, write, fsync, close or rename fails, writes half, or the
// process dies there), also in a folder that refuses new files (the file is
// then written in place) and on a full disk: a write leaves the previous file
// intact or the new one complete, never a mix, an empty file or a stray
// temporary file; a failed read reports an error and changes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Errors.h"
#include "platform/TextFile.h"
#include "support/FileFaults.h"
#include "support/TestSupport.h"

namespace kiv::platform {
namespace {

namespace fs = std::filesystem;
using test::TCall;
using test::TFault;
using test::TFaultPlan;
using test::TFileSystem;

const TCall kCalls[] = {TCall::Open,  TCall::Read,  TCall::Write,
                        TCall::Fsync, TCall::Close, TCall::Rename};

TStringList Lines(const std::string& stem, int count) {
  TStringList lines;
  for (int i = 0; i < count; ++i) lines.push_back(stem + std::to_string(i));
  return lines;
}

std::string Bytes(const TStringList& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

size_t FilesIn(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

class FileFaultTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.WriteBytes("v.tvs", Bytes(oldLines)); }

  std::u16string Path() const { return dir.File("v.tvs"); }
  std::string Content() const { return dir.ReadBytes("v.tvs"); }

  test::TempDir dir;
  const TStringList oldLines = Lines("old line ", 150);
  const TStringList newLines = Lines("the new and longer line ", 4000);
};

TEST_F(FileFaultTest, AFailedStepOfAWriteKeepsTheOldFileWhole) {
  for (TCall call : kCalls) {
    for (TFault fault : {TFault::Fail, TFault::ShortWrite}) {
      if (fault == TFault::ShortWrite && call != TCall::Write) continue;
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(test::CallName(call)) + " " + test::FaultName(fault) +
                     " at call " + std::to_string(nth));
        dir.WriteBytes("v.tvs", Bytes(oldLines));
        bool threw = false;
        bool struck = false;
        {
          TFaultPlan plan(call, nth, fault);
          try {
            WriteLines(Path(), newLines);
          } catch (const EFileError&) {
            threw = true;
          }
          struck = plan.Struck();
        }
        EXPECT_EQ(Content(), threw ? Bytes(oldLines) : Bytes(newLines));
        EXPECT_EQ(FilesIn(dir.Path()), 1u) << "a temporary file was left";
        if (!struck) break;  // every call of the kind has had its turn
        ASSERT_LT(nth, 1000);
      }
    }
  }
}

// In a folder that refuses new files the file is rewritten where it is; a
// step that fails there puts the old bytes and length back.
TEST_F(FileFaultTest, AFailedStepOfAnInPlaceWriteKeepsTheOldFileWhole) {
  const TFileSystem refusing{.RefusesNewFiles = true};
  for (const TStringList& lines : {newLines, Lines("short ", 3)}) {
    for (TCall call : {TCall::Open, TCall::Read, TCall::Write, TCall::Fsync, TCall::Close}) {
      for (TFault fault : {TFault::Fail, TFault::ShortWrite}) {
        if (fault == TFault::ShortWrite && call != TCall::Write) continue;
        for (int nth = 1;; ++nth) {
          SCOPED_TRACE(std::to_string(lines.size()) + " lines, " + test::CallName(call) + " " +
                       test::FaultName(fault) + " at call " + std::to_string(nth));
          dir.WriteBytes("v.tvs", Bytes(oldLines));
          bool threw = false;
          bool struck = false;
          {
            TFaultPlan plan(call, nth, fault, refusing);
            try {
              WriteLines(Path(), lines);
            } catch (const EFileError&) {
              threw = true;
            }
            struck = plan.Struck();
          }
          EXPECT_EQ(Content(), threw ? Bytes(oldLines) : Bytes(lines));
          EXPECT_EQ(FilesIn(dir.Path()), 1u);
          if (!struck) break;
          ASSERT_LT(nth, 1000);
        }
      }
    }
  }
}

// A full disk refuses the longer content before any old byte changes, by
// either way of writing; content that fits in the old file's room is
// written in place all the same.
TEST_F(FileFaultTest, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
  for (const bool refusing : {false, true}) {
    SCOPED_TRACE(refusing ? "written in place" : "replaced");
    dir.WriteBytes("v.tvs", Bytes(oldLines));
    const TFileSystem full{.RefusesNewFiles = refusing, .Full = true};
    {
      TFaultPlan plan(TCall::Open, 0, TFault::Fail, full);
      EXPECT_THROW(WriteLines(Path(), newLines), EFileError);
    }
    EXPECT_EQ(Content(), Bytes(oldLines));
    EXPECT_EQ(FilesIn(dir.Path()), 1u) << "a temporary file was left";
  }
  const TStringList shorter = Lines("short ", 3);
  TFaultPlan plan(TCall::Open, 0, TFault::Fail, {.RefusesNewFiles = true, .Full = true});
  WriteLines(Path(), shorter);
  EXPECT_EQ(Content(), Bytes(shorter));
}

TEST_F(FileFaultTest, AWriterDyingAtAnyStepLeavesOldOrNewWhole) {
  for (TCall call : kCalls) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string("dying at ") + test::CallName(call) + " " + std::to_string(nth));
      dir.WriteBytes("v.tvs", Bytes(oldLines));
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        TFaultPlan plan(call, nth, TFault::Die);
        try {
          WriteLines(Path(), newLines);
        } catch (...) {
        }
        _exit(0);  // the call was never reached
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      const std::string content = Content();
      EXPECT_TRUE(content == Bytes(oldLines) || content == Bytes(newLines))
          << "a file of " << content.size() << " bytes";
      if (WEXITSTATUS(status) == 0) {
        EXPECT_EQ(content, Bytes(newLines));
        break;
      }
      ASSERT_LT(nth, 1000);
    }
  }
}

TEST_F(FileFaultTest, AFailedReadReportsAnErrorAndLeavesTheFile) {
  for (TCall call : {TCall::Open, TCall::Read, TCall::Close}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(test::CallName(call)) + " fails at call " + std::to_string(nth));
      bool struck = false;
      TStringList read;
      bool threw = false;
      {
        TFaultPlan plan(call, nth, TFault::Fail);
        try {
          read = ReadLines(Path());
        } catch (const EFileError&) {
          threw = true;
        }
        struck = plan.Struck();
      }
      // A failed close after a complete read loses nothing.
      if (!threw) {
        EXPECT_EQ(read, oldLines);
      } else {
        EXPECT_NE(call, TCall::Close);
      }
      EXPECT_EQ(Content(), Bytes(oldLines));
      if (!struck) break;
      ASSERT_LT(nth, 1000);
    }
  }
}

}  // namespace
}  // namespace kiv::platform
