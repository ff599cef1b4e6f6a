// Running the built kiv command as a user does: through pipes (standard
// input given, standard output and error captured, exit status) or at a
// pseudo-terminal (keystrokes typed, the screen read back).
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace kiv::test {

struct ToolResult {
  int Status = -1;  // exit status, or 128 + signal
  std::string Out, Err;
};

inline std::vector<char*> Argv(const std::string& tool, std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(tool.c_str())};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

inline int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// Runs kiv with Args, Input on its standard input; Env entries NAME=VALUE
// are added to the environment.
inline ToolResult RunKiv(std::vector<std::string> args, const std::string& input = "",
                         const std::vector<std::string>& env = {}) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  const std::string tool = KIV_TOOL_PATH;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv = Argv(tool, args);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  ToolResult r;
  size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    if (!outOpen) fds[0].fd = -1;
    if (!errOpen) fds[1].fd = -1;
    if (poll(fds, 3, 30000) <= 0) break;
    char buffer[4096];
    for (int k = 0; k < 2; ++k) {
      if (fds[k].revents == 0) continue;
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n <= 0) {
        (k == 0 ? outOpen : errOpen) = false;
      } else {
        (k == 0 ? r.Out : r.Err).append(buffer, static_cast<size_t>(n));
      }
    }
    if (in[1] >= 0 && fds[2].revents != 0) {
      const ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n <= 0 || written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  r.Status = StatusOf(raw);
  return r;
}

// kiv at a pseudo-terminal in the UTF-8 locale.
class PtySession {
 public:
  explicit PtySession(std::vector<std::string> args) {
    const std::string tool = KIV_TOOL_PATH;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    FPid = forkpty(&FMaster, nullptr, nullptr, &size);
    if (FPid == 0) {
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      setenv("TERM", "xterm", 1);
      setenv("HOME", "/nonexistent", 1);  // no ~/.editrc
      std::vector<char*> argv = Argv(tool, args);
      execv(tool.c_str(), argv.data());
      _exit(127);
    }
  }
  ~PtySession() {
    if (FPid > 0 && !FDone) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    if (FMaster >= 0) close(FMaster);
  }
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Type(const std::string& keys) {
    for (char c : keys) {  // one key at a time, as a person types
      (void)write(FMaster, &c, 1);
      usleep(2000);
    }
  }
  // Reads until Text has appeared in the screen output after the previous
  // text waited for, or the time is up; true when it appeared.
  bool WaitFor(const std::string& text, int seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    size_t at;
    while ((at = FScreen.find(text, FFrom)) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end || !ReadSome(100)) return false;
    }
    FFrom = at + text.size();
    return true;
  }
  // Waits for the next prompt and for the line editor to take the terminal
  // key by key. The prompt is written while the terminal is still in line
  // mode, and a key typed then is the terminal's: Ctrl-D, for one, reaches
  // the editor as a NUL byte instead of the end of the input.
  bool WaitForPrompt(int seconds = 10) {
    if (!WaitFor("> ", seconds)) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    termios mode{};
    while (tcgetattr(FMaster, &mode) == 0 && (mode.c_lflag & ICANON) != 0) {
      if (std::chrono::steady_clock::now() > end || !ReadSome(10)) return false;
    }
    return true;
  }
  // Waits for the program to end; its exit status, or -1 when the time is
  // up.
  int Wait(int seconds = 10) {
    for (int i = 0; i < seconds * 100; ++i) {
      ReadSome(0);  // drain the output, so that the program never blocks on it
      int raw = 0;
      if (waitpid(FPid, &raw, WNOHANG) == FPid) {
        FDone = true;
        return StatusOf(raw);
      }
      usleep(10000);
    }
    return -1;
  }
  // Reads until the program has written nothing for Quiet milliseconds (at
  // most Seconds): the screen then shows what the last keys did.
  void Settle(int quiet = 300, int seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      const size_t before = FScreen.size();
      if (!ReadSome(quiet) || FScreen.size() == before) return;
    }
  }
  void Signal(int sig) { kill(FPid, sig); }
  const std::string& Screen() const { return FScreen; }

 private:
  // Appends what the terminal has within the time; false at its end.
  bool ReadSome(int milliseconds) {
    pollfd fd{FMaster, POLLIN, 0};
    if (poll(&fd, 1, milliseconds) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(FMaster, buffer, sizeof buffer);
    if (n <= 0) return false;
    FScreen.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int FMaster = -1;
  pid_t FPid = -1;
  bool FDone = false;
  std::string FScreen;
  size_t FFrom = 0;  // where the next WaitFor looks from
};

}  // namespace kiv::test
