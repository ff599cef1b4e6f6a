/*
 * Checks the reading and writing of text files as lines of raw bytes against a real folder: where
 * lines are cut, which targets may be written, and what remains after success or failure. A write
 * normally fills a temporary file in the target's folder and renames it over the target, so the
 * tests look at the folder's entries, modes and owners as well as at the content. Where the folder
 * takes no new file, the target is rewritten in place. A writer that has to die runs in a forked
 * child, and its parent inspects what is left.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "Errors.h"
#include "platform/Environment.h"
#include "platform/Path.h"
#include "platform/TemporaryFiles.h"
#include "platform/TextFile.h"
#include "platform/posix/FileCalls.h"
#include "support/FileFaults.h"
#include "support/TestSupport.h"

namespace kiv::platform {
namespace {

namespace fs = std::filesystem;
using test::RunWithoutPrivileges;
using test::TempDir;

TEST(SplitLines, LineBreaksAndEnd) {
  struct Case {
    std::string bytes;
    TStringList lines;
  };
  // CR LF is one break, and so is either sign alone. A break ends a line without opening another,
  // so "\r\n" is one empty line and empty input is none. A zero byte ends the text: of the nine
  // bytes a, CR, LF, b, 0, c, CR, LF, d only a and b remain. Those cases pass a length because a
  // literal alone would stop at the zero.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR are two breaks
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\r\n\r\n", {"a", ""}},
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
      {std::string("\0abc", 4), {}},
      {"\x82\xA0\r\n\x83\x5C", {"\x82\xA0", "\x83\x5C"}},  // trail bytes are no breaks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(SplitLines(c.bytes), c.lines);
  }
}

class TextFileTest : public testing::Test {
 protected:
  TempDir dir;

  // Names of the files in the folder, to see that no temporary is left.
  std::vector<std::string> Entries() const {
    // Folders and links are listed too, but not what lies inside a folder. Sorting is needed
    // because the order of a directory is unspecified.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(TextFileTest, ReadsLinesOfAFile) {
  dir.WriteBytes("a.txt", "one\r\ntwo\nthree");
  EXPECT_EQ(ReadLines(dir.File("a.txt")), (TStringList{"one", "two", "three"}));
}

TEST_F(TextFileTest, ReadsAJapaneseFileName) {
  dir.WriteBytes("日本語 名前.txt", "x\r\n");
  EXPECT_EQ(ReadLines(dir.File("日本語 名前.txt")), TStringList{"x"});
}

// An overlay stands in for the files it holds, on the thread that set it
// only, until it is taken away.
TEST_F(TextFileTest, ReadOverlayStandsInOnItsThreadOnly) {
  // Find returns a pointer to text that the overlay itself holds, so the overlay must live as long
  // as it is set. Null means that the path is not covered and the file on disk is read.
  struct Overlay : TReadOverlay {
    std::u16string Path;
    std::string Text = "unsaved\r\ntext";
    const std::string* Find(const std::u16string& path) const override {
      return path == Path ? &Text : nullptr;
    }
  } overlay;
  overlay.Path = dir.File("a.txt");
  dir.WriteBytes("a.txt", "saved");
  dir.WriteBytes("b.txt", "other");
  // The call returns the overlay it replaces, here none, so that a caller can put the earlier one
  // back when done.
  TReadOverlay* before = SetReadOverlay(&overlay);
  EXPECT_EQ(before, nullptr);
  EXPECT_EQ(ReadLines(dir.File("a.txt")), (TStringList{"unsaved", "text"}));
  EXPECT_EQ(ReadLines(dir.File("b.txt")), TStringList{"other"});
  TStringList elsewhere;
  // Joining at once makes the result complete before it is compared, while the overlay is still
  // set on the main thread.
  std::thread([&] { elsewhere = ReadLines(dir.File("a.txt")); }).join();
  EXPECT_EQ(elsewhere, TStringList{"saved"});
  EXPECT_EQ(SetReadOverlay(before), &overlay);
  EXPECT_EQ(ReadLines(dir.File("a.txt")), TStringList{"saved"});
}

TEST_F(TextFileTest, ReadOfMissingFileOrFolderFails) {
  EXPECT_THROW(ReadLines(dir.File("missing.txt")), EFileError);
  // POSIX lets a folder be opened for reading, so a successful open alone does not prove that
  // there is a file to read.
  fs::create_directory(dir.Path() / "folder");
  EXPECT_THROW(ReadLines(dir.File("folder")), EFileError);
}

TEST_F(TextFileTest, WriteEndsEveryLineWithCrLf) {
  WriteLines(dir.File("w.txt"), {"a", "", "\x82\xA0"});
  EXPECT_EQ(dir.ReadBytes("w.txt"), "a\r\n\r\n\x82\xA0\r\n");
  // No lines make a file of zero bytes, which is still created.
  WriteLines(dir.File("empty.txt"), {});
  EXPECT_EQ(dir.ReadBytes("empty.txt"), "");
  EXPECT_TRUE(fs::exists(dir.Path() / "empty.txt"));
}

TEST_F(TextFileTest, WriteReplacesOldContentAndRoundTrips) {
  // The old content is longer than the new, so any tail left over would show.
  dir.WriteBytes("w.txt", "a much longer previous content\r\nsecond\r\nthird\r\n");
  // The last line ends in the byte 5C, a backslash in ASCII; content must pass through without the
  // treatment that paths get.
  const TStringList lines = {"new", "  blanks kept  ", "\x83\x5C"};
  WriteLines(dir.File("w.txt"), lines);
  EXPECT_EQ(ReadLines(dir.File("w.txt")), lines);
  EXPECT_EQ(Entries(), std::vector<std::string>{"w.txt"});
}

TEST_F(TextFileTest, ReplacedFileKeepsItsPermissions) {
  dir.WriteBytes("w.txt", "old\r\n");
  fs::permissions(dir.Path() / "w.txt", fs::perms::owner_read | fs::perms::owner_write);
  WriteLines(dir.File("w.txt"), {"new"});
  EXPECT_EQ(fs::status(dir.Path() / "w.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TextFileTest, WriteUnderBackslashPathReachesTheFolder) {
  fs::create_directory(dir.Path() / "sub");
  WriteLines(dir.File("sub") + u"\\f.txt", {"x"});
  EXPECT_EQ(dir.ReadBytes("sub/f.txt"), "x\r\n");
}

TEST_F(TextFileTest, FailedWriteKeepsOldFileAndLeavesNoTemporary) {
  // A target that is a non-empty folder: the rename is refused.
  dir.WriteBytes("target/inside.txt", "keep\r\n");
  EXPECT_THROW(WriteLines(dir.File("target"), {"new"}), EFileError);
  EXPECT_EQ(dir.ReadBytes("target/inside.txt"), "keep\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"target"});

  // A folder that is a regular file: the temporary cannot even be created.
  dir.WriteBytes("plain", "old\r\n");
  EXPECT_THROW(WriteLines(dir.File("plain/x.txt"), {"new"}), EFileError);
  EXPECT_EQ(dir.ReadBytes("plain"), "old\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"plain", "target"}));
}

TEST_F(TextFileTest, WritesAFileWithTheLongestName) {
  // 255 bytes is the usual limit for a file name on Linux. A temporary name made by adding to the
  // target's name would exceed it, so the temporary needs a short name of its own.
  const std::string name(255, 'n');
  WriteLines(dir.File(name), {"x"});
  EXPECT_EQ(dir.ReadBytes(name), "x\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{name});
}

TEST_F(TextFileTest, WriteIntoMissingFolderFails) {
  // Missing folders are not made on the way: the place is still empty after the failure.
  EXPECT_THROW(WriteLines(dir.File("no/such/f.txt"), {"x"}), EFileError);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(TextFileTest, WriteThroughASymbolicLinkReplacesTheFileItNames) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> what it names
    std::string file;                                        // the file written
  };
  // A relative link is resolved from the folder it lies in. In the chain, v.tvs leads to real/hop,
  // whose target v.tvs therefore means real/v.tvs and not the outer link again.
  const Case cases[] = {
      {"relative link", {{"v.tvs", "real/v.tvs"}}, "real/v.tvs"},
      {"absolute link", {{"v.tvs", (dir.Path() / "real/v.tvs").string()}}, "real/v.tvs"},
      {"chain of links", {{"v.tvs", "real/hop"}, {"real/hop", "v.tvs"}}, "real/v.tvs"},
      {"link to a file not yet made", {{"v.tvs", "real/new.tvs"}}, "real/new.tvs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.Path() / "real");
    // Removing a link takes the link and not the file it names. It has to go before the next case,
    // since a link cannot be created over an existing name.
    fs::remove(dir.Path() / "v.tvs");
    dir.WriteBytes("real/v.tvs", "old\r\n");
    for (const auto& [link, named] : c.links) fs::create_symlink(named, dir.Path() / link);
    WriteLines(dir.File("v.tvs"), {"new"});
    // A rename onto the link's own path would turn it into a regular file and leave the real file
    // old, so each link must still be one.
    for (const auto& [link, named] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir.Path() / link)) << link;
    }
    EXPECT_EQ(dir.ReadBytes(c.file), "new\r\n");
    EXPECT_EQ(dir.ReadBytes("v.tvs"), "new\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>({"real", "v.tvs"}));
  }
}

// Whatever is no regular file is never replaced, written or created over,
// behind a link or not; the write fails and it stays what it was.
TEST_F(TextFileTest, WhatIsNoRegularFileIsNeverWrittenOver) {
  fs::create_directory(dir.Path() / "empty folder");
  // No process reads from this pipe, so a plain open for writing would block. A write that tried
  // it would hang here instead of failing.
  ASSERT_EQ(::mkfifo((dir.Path() / "pipe").c_str(), 0644), 0);
  fs::create_symlink("pipe", dir.Path() / "link to pipe");
  fs::create_symlink("empty folder", dir.Path() / "link to folder");
  // Each link names the other, so following them never arrives at a file. That is reported as a
  // kind of its own, apart from a file that is missing.
  fs::create_symlink("loop b", dir.Path() / "loop a");
  fs::create_symlink("loop a", dir.Path() / "loop b");
  struct Case {
    const char* path;
    TFileKind kind;
  };
  const Case cases[] = {
      {"pipe", TFileKind::Pipe},           {"link to pipe", TFileKind::Pipe},
      {"empty folder", TFileKind::Folder}, {"link to folder", TFileKind::Folder},
      {"loop a", TFileKind::LinkLoop},
  };
  const std::vector<std::string> before = Entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(KindOfFile(dir.File(c.path)), c.kind);
    EXPECT_THROW(WriteLines(dir.File(c.path), {"new"}), EFileError);
    EXPECT_EQ(Entries(), before);
  }
  EXPECT_TRUE(fs::is_fifo(dir.Path() / "pipe"));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "empty folder"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "loop a"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "loop b"));
  EXPECT_EQ(fs::read_symlink(dir.Path() / "loop a"), "loop b");
  EXPECT_EQ(KindOfFile(u"/dev/null"), TFileKind::Device);
  EXPECT_EQ(KindOfFile(dir.File("missing")), TFileKind::Missing);
  dir.WriteBytes("file", "x\r\n");
  EXPECT_EQ(KindOfFile(dir.File("file")), TFileKind::Regular);
}

// A reader that wants the first lines reads no further than they take,
// however long the rest of the file is.
TEST_F(TextFileTest, ReadingTheFirstLinesStopsAfterThem) {
  // About four MiB follow the first lines. The bound of one MiB below leaves room for reading in
  // large blocks but not for reading the whole file.
  dir.WriteBytes("long.txt", "one\r\ntwo\rthree\nfour\r\n" + std::string(4 << 20, '\n'));
  static size_t bytesRead;
  // A static is initialised only once, so the count is reset here in case the test runs repeatedly
  // in one process. Being static also lets the lambda below use it without a capture.
  bytesRead = 0;
  static TFileCalls calls = DefaultFileCalls();
  calls.Read = [](int fd, void* buffer, size_t size) {
    const ssize_t n = DefaultFileCalls().Read(fd, buffer, size);
    if (n > 0) bytesRead += static_cast<size_t>(n);
    return n;
  };
  // Only the file calls differ from the current environment. It holds a pointer to the table, so
  // the table must live until the outer environment is back.
  TEnvironment counting = CurrentEnvironment();
  counting.FileCalls = &calls;
  const TEnvironment outer = ReplaceEnvironment(counting);
  const TStringList head = ReadLines(dir.File("long.txt"), 3);
  ReplaceEnvironment(outer);
  EXPECT_EQ(head, (TStringList{"one", "two", "three"}));
  EXPECT_LT(bytesRead, size_t{1} << 20);
  // The fifth line is empty because a lone line feed comes right after the break that ends "four".
  EXPECT_EQ(ReadLines(dir.File("long.txt"), 5), (TStringList{"one", "two", "three", "four", ""}));
  // A limit of zero means no lines at all, not the absence of a limit.
  EXPECT_EQ(ReadLines(dir.File("long.txt"), 0), TStringList{});
  dir.WriteBytes("short.txt", "a\r\nb");
  // A limit beyond the end gives what there is, including a last line without a break.
  EXPECT_EQ(ReadLines(dir.File("short.txt"), 5), (TStringList{"a", "b"}));
}

// A writer killed mid-write leaves its temporary file; the next write into
// the folder removes it, and only the temporary files of processes that are
// gone.
TEST_F(TextFileTest, AWriteRemovesTheTemporaryFilesOfWritersThatDied) {
  dir.WriteBytes("v.tvs", "old\r\n");
  const pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    // Dying at the first fsync leaves the temporary file created but not yet renamed, which is the
    // state this test needs.
    test::TFaultPlan plan(test::TCall::Fsync, 1, test::TFault::Die);
    WriteLines(dir.File("v.tvs"), {"never whole"});
    // _exit skips destructors and exit handlers, so the child cannot tidy up or report results in
    // its parent's place.
    _exit(0);
  }
  int status = 0;
  // The wait also reaps the child. Until then its process ID would still exist as a zombie and the
  // writer would not count as gone.
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_EQ(Entries().size(), 2u) << "the killed writer left no temporary file";

  const pid_t live = fork();  // a writer still at work
  ASSERT_GE(live, 0);
  if (live == 0) {
    pause();
    _exit(0);
  }
  const auto name = [](pid_t pid, const char* rest) {
    return ".kiv-" + std::to_string(pid) + rest;
  };
  // The first two have the full pattern, but their writers are still running. The others break the
  // pattern, by a letter in place of a number, another ending or no process ID, and so must stay
  // even where the number is that of the dead writer.
  const std::vector<std::string> kept = {
      name(live, "-7-1.tmp"),
      name(getpid(), "-7-1.tmp"),
      name(killed, "-x.tmp"),
      name(killed, "-7-1.txt"),
      ".kiv-.tmp",
      "other.tmp",
  };
  for (const std::string& file : kept) dir.WriteBytes(file, "keep");
  dir.WriteBytes(name(killed, "-12-3.tmp"), "stale");
  dir.WriteBytes("sub/" + name(killed, "-12-3.tmp"), "another folder");

  WriteLines(dir.File("v.tvs"), {"new"});
  // The live writer may be ended only after the write, or its file would rightly be taken for a
  // leftover.
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);

  std::vector<std::string> expected = kept;
  expected.push_back("sub");
  expected.push_back("v.tvs");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(dir.ReadBytes("v.tvs"), "new\r\n");
}

TEST(TemporaryFileNames, TheWriterIsReadBackFromTheEnginesNamesOnly) {
  // The first number given is the writer's process ID, and it is the one that comes back.
  EXPECT_EQ(TemporaryFileWriter(TemporaryFileName(4711, 99, 3)), 4711u);
  // Zero stands for "no writer known". The last name has more digits than a 64-bit number can hold
  // and must give zero too, not a wrapped process ID.
  for (const char* other :
       {".kiv-.tmp", ".kiv-12.tmp", ".kiv-12-.tmp", ".kiv--1-2.tmp", ".kiv-12-a.tmp",
        "kiv-12-1.tmp", ".kiv-12-1.tmp~", ".kiv-1x-1.tmp", ".kiv-99999999999999999999999-1.tmp"}) {
    EXPECT_EQ(TemporaryFileWriter(other), 0u) << other;
  }
}

TEST_F(TextFileTest, ReplacedFileKeepsItsModeAndOwner) {
  // Some of these have bits that a common umask takes away: under 022 a file created with 0660
  // ends as 0640. The mode therefore has to be set after creation, not just asked for at the open.
  const mode_t modes[] = {0600, 0640, 0604, 0660, 0755};
  for (mode_t mode : modes) {
    SCOPED_TRACE(mode);
    dir.WriteBytes("w.txt", "old\r\n");
    ASSERT_EQ(::chmod((dir.Path() / "w.txt").c_str(), mode), 0);
    WriteLines(dir.File("w.txt"), {"new"});
    struct stat st {};
    ASSERT_EQ(::stat((dir.Path() / "w.txt").c_str(), &st), 0);
    // The mask drops the bits for the file type, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  // A replacement is a new file that belongs to its writer at first, so the old owner and group
  // have to be given to it explicitly.
  ASSERT_EQ(::chown((dir.Path() / "w.txt").c_str(), 65534, 65534), 0);
  WriteLines(dir.File("w.txt"), {"newer"});
  struct stat st {};
  ASSERT_EQ(::stat((dir.Path() / "w.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(dir.ReadBytes("w.txt"), "newer\r\n");
}

TEST_F(TextFileTest, ReadOnlyFileIsNeverWritten) {
  // A rename needs rights on the folder and not on the file, so a read-only mode would not stop a
  // replacement by itself; the write has to check the target first. The mode must also be
  // unchanged after the refusal.
  for (mode_t mode : {0444, 0400, 0000}) {
    SCOPED_TRACE(mode);
    dir.WriteBytes("w.txt", "old\r\n");
    ASSERT_EQ(::chmod((dir.Path() / "w.txt").c_str(), mode), 0);
    EXPECT_THROW(WriteLines(dir.File("w.txt"), {"new"}), EFileError);
    EXPECT_EQ(dir.ReadBytes("w.txt"), "old\r\n");
    struct stat st {};
    ASSERT_EQ(::stat((dir.Path() / "w.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(Entries(), std::vector<std::string>{"w.txt"});
    ::chmod((dir.Path() / "w.txt").c_str(), 0600);
  }
}

TEST_F(TextFileTest, FolderThatRefusesNewFilesIsWrittenInPlace) {
  // The write below runs without privileges, and this mode lets other users pass through the
  // temporary folder to reach the file.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  dir.WriteBytes("shared/v.tvs", "a much longer previous content\r\nsecond\r\n");
  const fs::path file = dir.Path() / "shared/v.tvs";
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  // The file is open to everyone, but its folder now takes no new names. The order matters, as the
  // file could not be created by an ordinary user after this.
  ASSERT_EQ(::chmod((dir.Path() / "shared").c_str(), 0555), 0);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  const std::u16string path = dir.File("shared/v.tvs");
  // The lambda turns its outcome into a bool, and the test judges the write by that result.
  EXPECT_TRUE(RunWithoutPrivileges([&] {
    try {
      WriteLines(path, {"new", "lines"});
      return true;
    } catch (const EFileError&) {
      return false;
    }
  }));
  // The new content takes 12 bytes, fewer than the old, so writing in place also has to cut the
  // file to its new length.
  EXPECT_EQ(dir.ReadBytes("shared/v.tvs"), "new\r\nlines\r\n");
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  // The same inode shows that the file itself was rewritten; a rename would have brought in
  // another one.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "shared"), fs::directory_iterator()),
            1);

  // A file that is missing or read-only in such a folder is not written.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const std::u16string missing = dir.File("shared/none.tvs");
  // The sense is reversed here: a write that goes through returns false, and the result is true
  // only if both paths throw.
  EXPECT_TRUE(RunWithoutPrivileges([&] {
    for (const std::u16string& p : {path, missing}) {
      try {
        WriteLines(p, {"x"});
        return false;
      } catch (const EFileError&) {
      }
    }
    return true;
  }));
  EXPECT_EQ(dir.ReadBytes("shared/v.tvs"), "new\r\nlines\r\n");
  ::chmod((dir.Path() / "shared").c_str(), 0755);
}

}  // namespace
}  // namespace kiv::platform
