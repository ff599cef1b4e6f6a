// Starting programs through a go-between process, so that no program is ever
// a child of the host.
//
// Why a go-between: a child of the host that is still running when its handle
// is closed has to be reaped by someone in the host when it ends, or it stays
// a zombie for the host's lifetime. A reaper thread of the library would run
// library code after a host has unloaded the library; keeping the library
// loaded for it keeps every character alive and takes the loader's lock,
// which a host that unloads the library already holds. The go-between is a
// copy of the host made by fork that runs system calls only: it starts the
// program as its own child, reports its end through a pipe, and ends itself
// at once when the engine closes the other pipe (the handle is closed, or the
// host is gone). The program then passes to the system's reaper. The engine
// reaps only the go-between, which it has just asked to end.
//
// After fork, in the copy of a host that may run other threads, only
// async-signal-safe calls are made: everything else is prepared before.
#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/Path.h"

extern char** environ;

namespace kiv::platform {
namespace {

// How often the go-between looks whether its program has ended, while it
// waits for the engine to let go.
constexpr int GoBetweenPollMs = 20;

// What the go-between tells the engine: first Started (the program's id) or
// Failed (errno), then Ended (the wait status) when the program ends.
enum class TReportKind : int { Started, Failed, Ended };
struct TReport {
  TReportKind Kind;
  int Value;
};

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A program found through PATH, as the exec functions that search it find
// one; empty when there is none.
std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t start = 0;;) {
    const size_t end = dirs.find(':', start);
    std::string dir =
        dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

// Everything the start of one program needs, made before the fork.
class TLaunch {
 public:
  TLaunch(std::vector<std::string> args, std::string folder, bool newSession)
      : FArgs(std::move(args)), FFolder(std::move(folder)), FNewSession(newSession) {
    // An executable text file without a "#!" line is a script of the standard
    // shell, as the exec functions that search PATH take it. The shell then
    // reads that file; the command line itself never passes through it.
    FShellArgs = {"/bin/sh", "--"};
    FShellArgs.insert(FShellArgs.end(), FArgs.begin(), FArgs.end());
    for (std::string& arg : FArgs) FArgv.push_back(arg.data());
    FArgv.push_back(nullptr);
    for (std::string& arg : FShellArgs) FShellArgv.push_back(arg.data());
    FShellArgv.push_back(nullptr);
    const long openMax = sysconf(_SC_OPEN_MAX);
    FOpenMax = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) : 65536;
  }

  // In the program's process: /dev/null for the standard streams, no other
  // descriptor kept, the folder, a session of its own when asked, every
  // handled signal and SIGPIPE at the default, an empty signal mask. A
  // failure is written as errno into errorFd (closed by a successful exec).
  [[noreturn]] void RunProgram(int errorFd) const {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) Fail(errorFd);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */) != 0) {
      for (int fd = 3; fd < FOpenMax; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (!FFolder.empty() && chdir(FFolder.c_str()) != 0) Fail(errorFd);
    if (FNewSession) setsid();
    ResetSignals();
    execve(FArgv[0], FArgv.data(), environ);
    if (errno == ENOEXEC) execve(FShellArgv[0], FShellArgv.data(), environ);
    Fail(errorFd);
  }

 private:
  [[noreturn]] static void Fail(int errorFd) {
    const int error = errno;
    (void)!write(errorFd, &error, sizeof error);
    _exit(127);
  }

  // A host's handlers mean nothing in the program, and a host that ignores
  // SIGPIPE would otherwise pass that on.
  static void ResetSignals() {
    struct sigaction action {};
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sigaction(sig, nullptr, &action) != 0) continue;
      if (sig == SIGPIPE || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN)) {
        action.sa_handler = SIG_DFL;
        action.sa_flags = 0;
        sigaction(sig, &action, nullptr);
      }
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
  }

  std::vector<std::string> FArgs;
  std::vector<std::string> FShellArgs;
  std::vector<char*> FArgv;
  std::vector<char*> FShellArgv;
  std::string FFolder;
  bool FNewSession;
  int FOpenMax;
};

bool ReadAll(int fd, void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Report(int reportFd, TReportKind kind, int value) {
  const TReport report{kind, value};
  (void)!write(reportFd, &report, sizeof report);  // one write below PIPE_BUF: whole or nothing
}

// A fork that runs no fork handlers: the go-between is the copy of a host
// that may have run other threads, where handlers may not run.
pid_t BareFork() {
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  return _Fork();
#else
  return fork();
#endif
}

// The go-between's life (all signals blocked, so no handler of the host ever
// runs in it): starts the program, reports whether it started, then reports
// its end, or ends as soon as the engine closes controlFd.
[[noreturn]] void GoBetween(const TLaunch& launch, int reportFd, int controlFd) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &action, nullptr);  // a host may ignore SIGCHLD: waitpid needs it
  int execPipe[2];
  if (pipe2(execPipe, O_CLOEXEC) != 0) {
    Report(reportFd, TReportKind::Failed, errno);
    _exit(0);
  }
  const pid_t program = BareFork();
  if (program < 0) {
    Report(reportFd, TReportKind::Failed, errno);
    _exit(0);
  }
  if (program == 0) {
    close(execPipe[0]);
    launch.RunProgram(execPipe[1]);
  }
  close(execPipe[1]);
  int error = 0;
  if (ReadAll(execPipe[0], &error, sizeof error)) {
    int status = 0;
    while (waitpid(program, &status, 0) == -1 && errno == EINTR) {
    }
    Report(reportFd, TReportKind::Failed, error);
    _exit(0);
  }
  Report(reportFd, TReportKind::Started, program);
  for (;;) {
    pollfd control{controlFd, POLLIN, 0};
    if (poll(&control, 1, GoBetweenPollMs) > 0) _exit(0);  // let go: init reaps the program
    int status = 0;
    const pid_t rc = waitpid(program, &status, WNOHANG);
    if (rc == program || (rc == -1 && errno != EINTR)) {
      Report(reportFd, TReportKind::Ended, rc == program ? status : -1);
      _exit(0);
    }
  }
}

void CloseBoth(const int fds[2]) {
  close(fds[0]);
  close(fds[1]);
}

}  // namespace

struct TProcess::TImpl {
  TImpl(pid_t goBetween, int reportFd, int controlFd)
      : GoBetween(goBetween), ReportFd(reportFd), ControlFd(controlFd) {}
  // Closing the control pipe ends the go-between at once; it is then reaped.
  ~TImpl() {
    close(ControlFd);
    close(ReportFd);
    int status = 0;
    while (waitpid(GoBetween, &status, 0) == -1 && errno == EINTR) {
    }
  }
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;

  const pid_t GoBetween;
  const int ReportFd;
  const int ControlFd;
  pid_t Program = -1;
  bool Ended = false;
  int ExitCode = -1;
};

namespace {

// Starts the program of `launch` through a go-between; no handle when it
// could not be started.
std::unique_ptr<TProcess::TImpl> Launch(const TLaunch& launch) {
  int report[2];
  int control[2];
  if (pipe2(report, O_CLOEXEC) != 0) return nullptr;
  if (pipe2(control, O_CLOEXEC) != 0) {
    CloseBoth(report);
    return nullptr;
  }
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t goBetween = fork();
  if (goBetween == 0) {
    close(report[0]);
    close(control[1]);
    GoBetween(launch, report[1], control[0]);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  close(report[1]);
  close(control[0]);
  if (goBetween < 0) {
    close(report[0]);
    close(control[1]);
    return nullptr;
  }
  // From here the handle's end reaps the go-between, whatever happens.
  auto impl = std::make_unique<TProcess::TImpl>(goBetween, report[0], control[1]);
  TReport first{};
  if (!ReadAll(report[0], &first, sizeof first) || first.Kind != TReportKind::Started) {
    return nullptr;
  }
  impl->Program = first.Value;
  return impl;
}

}  // namespace

TProcess::TProcess() = default;
TProcess::TProcess(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}
TProcess::~TProcess() = default;
TProcess::TProcess(TProcess&& other) noexcept = default;
TProcess& TProcess::operator=(TProcess&& other) noexcept = default;

int TProcess::Id() const { return FImpl ? FImpl->Program : -1; }

int TProcess::ExitCode() const { return FImpl ? FImpl->ExitCode : -1; }

void TProcess::Close() { FImpl.reset(); }

TWaitResult TProcess::WaitFor(int timeoutMs) {
  if (!FImpl) return TWaitResult::Failed;
  if (FImpl->Ended) return TWaitResult::Ended;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd report{FImpl->ReportFd, POLLIN, 0};
    const int rc = poll(&report, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (rc == 0) return TWaitResult::TimedOut;
    if (rc < 0 && errno == EINTR) continue;
    TReport ended{};
    if (rc < 0 || !ReadAll(FImpl->ReportFd, &ended, sizeof ended) ||
        ended.Kind != TReportKind::Ended) {
      return TWaitResult::Failed;
    }
    FImpl->Ended = true;
    FImpl->ExitCode = ended.Value >= 0 && WIFEXITED(ended.Value) ? WEXITSTATUS(ended.Value) : -1;
    return TWaitResult::Ended;
  }
}

TProcess StartProgram(std::u16string_view program, std::u16string_view arguments) {
  if (program.empty()) return {};
  std::vector<std::string> args{ToNativePath(program)};
  if (!IsExecutableFile(args[0])) return {};
  for (const std::u16string& item : SplitArguments(arguments)) args.push_back(ToUtf8(item));
  return TProcess(Launch(TLaunch(std::move(args), "", false)));
}

bool ShellOpen(std::u16string_view target, std::u16string_view folder) {
  std::string opener = FindInPath("xdg-open");
  if (opener.empty()) return false;
  std::string document = ToNativePath(target);
  // The opener would take a leading "-" for one of its options.
  if (document.starts_with('-')) document.insert(0, "./");
  // A session of its own keeps the host's terminal signals (Ctrl+C) from it.
  // The handle goes at once: nothing waits for the opener.
  return TProcess(Launch(TLaunch({opener, document}, ToNativePath(folder), true))).Valid();
}

}  // namespace kiv::platform
