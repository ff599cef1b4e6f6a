#include "platform/Process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/Path.h"

extern char** environ;

namespace kiv::platform {
namespace {

// How often a wait looks at the process; short against the 100 ms periods of
// the watcher, long enough to cost nothing.
constexpr auto PollInterval = std::chrono::milliseconds(5);

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The program item: up to the first blank or tab outside quotes; quotes only
// group, backslashes are part of the path.
std::u16string TakeProgram(std::u16string_view line, size_t& i) {
  std::u16string item;
  bool quoted = false;
  for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
    if (line[i] == u'"') {
      quoted = !quoted;
    } else {
      item += line[i];
    }
  }
  return item;
}

// One argument item starting at a non-blank character.
std::u16string TakeArgument(std::u16string_view line, size_t& i) {
  std::u16string item;
  bool quoted = false;
  while (i < line.size() && (quoted || !IsBlank(line[i]))) {
    size_t slashes = 0;
    for (; i < line.size() && line[i] == u'\\'; ++i) ++slashes;
    if (i < line.size() && line[i] == u'"') {
      item.append(slashes / 2, u'\\');
      if (slashes % 2 == 1) {
        item += u'"';
      } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
        item += u'"';
        ++i;
      } else {
        quoted = !quoted;
      }
      ++i;
    } else {
      item.append(slashes, u'\\');
      if (i < line.size() && (quoted || !IsBlank(line[i]))) item += line[i++];
    }
  }
  return item;
}

// The items after the program, from position i on.
void AppendArguments(std::u16string_view line, size_t i, std::vector<std::u16string>& items) {
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return;
    items.push_back(TakeArgument(line, i));
  }
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// An unquoted program path may hold blanks (a data folder such as
// "/home/me/my chara/"). Like the Windows loader, take the shortest start of
// the line, ending at a blank or tab, that names an executable file; without
// one, the program is the first item as split.
std::vector<std::u16string> ProgramAndArguments(std::u16string_view line) {
  const std::u16string_view blanks = u" \t";
  for (size_t end = line.find_first_of(blanks); end != std::u16string_view::npos;
       end = line.find_first_of(blanks, end + 1)) {
    std::u16string_view program = line.substr(0, end);
    if (program.find(u'"') != std::u16string_view::npos) break;
    if (IsExecutableFile(ToNativePath(program))) {
      std::vector<std::u16string> items{std::u16string(program)};
      AppendArguments(line, end, items);
      return items;
    }
  }
  return SplitCommandLine(line);
}

// What every started program gets: /dev/null for its standard streams, no
// other inherited descriptors, a clean signal mask, SIGPIPE at its default
// (a host that ignores SIGPIPE would otherwise pass that on).
class TSpawnSetup {
 public:
  TSpawnSetup(const std::string& folder, bool newSession) {
    posix_spawn_file_actions_init(&FActions);
    posix_spawn_file_actions_addopen(&FActions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&FActions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&FActions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    posix_spawn_file_actions_addclosefrom_np(&FActions, 3);
#endif
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&FActions, folder.c_str());

    posix_spawnattr_init(&FAttributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&FAttributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&FAttributes, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    if (newSession) flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&FAttributes, flags);
  }
  ~TSpawnSetup() {
    posix_spawnattr_destroy(&FAttributes);
    posix_spawn_file_actions_destroy(&FActions);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;

  const posix_spawn_file_actions_t* Actions() const { return &FActions; }
  const posix_spawnattr_t* Attributes() const { return &FAttributes; }

 private:
  posix_spawn_file_actions_t FActions;
  posix_spawnattr_t FAttributes;
};

// Starts args[0] with the arguments; with searchPath a bare name is looked up
// in PATH. posix_spawn reports a failed exec through its result (0 or the
// error), so a program that cannot run never gives a handle. A program in a
// new session is out of the host's process group and terminal, so their
// signals (Ctrl+C in the host's terminal) leave it alone.
int Spawn(const std::vector<std::string>& args, bool searchPath, const std::string& folder,
          TProcess& process, bool newSession = false) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  TSpawnSetup setup(folder, newSession);
  pid_t pid = -1;
  int rc = (searchPath ? posix_spawnp : posix_spawn)(&pid, argv[0], setup.Actions(),
                                                     setup.Attributes(), argv.data(), environ);
  if (rc == 0) process = TProcess(pid);
  return rc;
}

// A reaper runs this module's code for as long as its program runs, possibly
// after the host has unloaded the library; marking the loaded module as never
// to be unloaded keeps that code mapped. In a program that links the engine
// statically this finds the program itself and changes nothing.
void PinModule() {
  static const bool pinned = [] {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&PinModule), &info) != 0 && info.dli_fname != nullptr) {
      dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return true;
  }();
  (void)pinned;
}

void ReapInBackground(pid_t pid) {
  PinModule();
  try {
    std::thread([pid] {
      int status;
      while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the program is left to be reaped by nobody, which
    // costs one zombie entry and nothing else.
  }
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine) {
  std::vector<std::u16string> items;
  if (commandLine.empty()) return items;
  size_t i = 0;
  items.push_back(TakeProgram(commandLine, i));
  AppendArguments(commandLine, i, items);
  return items;
}

TProcess::TProcess(TProcess&& other) noexcept
    : FPid(other.FPid), FReaped(other.FReaped), FExitCode(other.FExitCode) {
  other.FPid = -1;
}

TProcess& TProcess::operator=(TProcess&& other) noexcept {
  if (this != &other) {
    Close();
    FPid = other.FPid;
    FReaped = other.FReaped;
    FExitCode = other.FExitCode;
    other.FPid = -1;
  }
  return *this;
}

TWaitResult TProcess::WaitFor(int timeoutMs) {
  if (!Valid()) return TWaitResult::Failed;
  if (FReaped) return TWaitResult::Ended;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t rc = waitpid(FPid, &status, WNOHANG);
    if (rc == FPid) {
      FReaped = true;
      FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return TWaitResult::Ended;
    }
    if (rc == -1 && errno != EINTR) {
      FReaped = true;  // not our child (any more): nothing to reap later
      return TWaitResult::Failed;
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return TWaitResult::TimedOut;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(PollInterval, deadline - now));
  }
}

void TProcess::Close() {
  if (Valid() && !FReaped) ReapInBackground(FPid);
  FPid = -1;
}

TProcess StartProgram(std::u16string_view commandLine) {
  std::vector<std::u16string> items = ProgramAndArguments(commandLine);
  if (items.empty() || items[0].empty()) return {};
  std::vector<std::string> args{ToNativePath(items[0])};
  for (size_t i = 1; i < items.size(); ++i) args.push_back(ToUtf8(items[i]));
  if (!IsExecutableFile(args[0])) return {};
  TProcess process;
  // An executable text file without a "#!" line is a script of the standard
  // shell, as the exec functions that search PATH take it. The shell then
  // reads that file; the command line itself never passes through it.
  if (Spawn(args, false, "", process) == ENOEXEC) {
    args.insert(args.begin(), {"/bin/sh", "--"});
    Spawn(args, false, "", process);
  }
  return process;
}

bool ShellOpen(std::u16string_view target, std::u16string_view folder) {
  std::string document = ToNativePath(target);
  // The opener would take a leading "-" for one of its options.
  if (document.starts_with('-')) document.insert(0, "./");
  TProcess opener;
  Spawn({"xdg-open", document}, true, ToNativePath(folder), opener, true);
  // Closing the handle hands the opener to a reaper; nothing waits for it.
  return opener.Valid();
}

}  // namespace kiv::platform
