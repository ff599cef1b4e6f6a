// Starting other programs: the only place where the engine starts processes.
//
// A program is always started directly from an argument vector, never through
// a shell, so nothing in a command line can make the engine run a shell
// command. (An executable text file without a "#!" line is handed to /bin/sh
// as the script file to run, as the exec functions that search PATH do; its
// arguments still pass as a vector.)
//
// Command lines are written the Windows way, since characters are authored on
// Windows: SplitCommandLine splits them by the rules of the Windows C runtime
// (blanks and tabs separate, double quotes group, backslashes before a double
// quote escape it).
//
// A started program gets /dev/null as standard input, output and error (it has
// no window to show), inherits no other descriptors, and runs with the
// engine's environment, an empty signal mask and SIGPIPE at its default.
//
// A TProcess is the engine's handle on one started program. Closing the handle
// never stops the program. A program still running when its handle is closed
// is handed to a reaper, a detached thread that waits for that one process, so
// that no zombie is left behind when it ends; while a reaper may run, the code
// of this module stays loaded even if a host unloads the library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv::platform {

// The items of a Windows command line. The first item, the program, ends at
// the first blank or tab outside double quotes; its quotes are dropped and its
// backslashes are literal. In the other items 2n backslashes before a double
// quote give n backslashes and the quote opens or closes a quoted part,
// 2n + 1 backslashes before it give n backslashes and a literal quote, two
// double quotes inside a quoted part give one literal quote, and other
// backslashes are literal. The empty text gives no items.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

enum class TWaitResult { Ended, TimedOut, Failed };

// A handle on a started program (move-only). The default handle holds none.
class TProcess {
 public:
  TProcess() = default;
  explicit TProcess(int pid) : FPid(pid) {}
  ~TProcess() { Close(); }
  TProcess(TProcess&& other) noexcept;
  TProcess& operator=(TProcess&& other) noexcept;
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  bool Valid() const { return FPid > 0; }
  int Id() const { return FPid; }

  // Waits up to timeoutMs for the program to end; an ended program is reaped
  // at once. Failed when the process cannot be waited for (it is not, or no
  // longer, a child of this process).
  TWaitResult WaitFor(int timeoutMs);
  // The exit status after WaitFor gave Ended; -1 when the program was ended by
  // a signal or has not ended.
  int ExitCode() const { return FExitCode; }

  // Lets go of the program without stopping it.
  void Close();

 private:
  int FPid = -1;
  bool FReaped = false;  // nothing left to wait for
  int FExitCode = -1;
};

// Starts the program of a Windows command line in the current folder: the
// first item is the program's path (a backslash counts as "/"), the others
// are its arguments, in UTF-8. As on Windows, an unquoted program path may
// hold blanks: the shortest start of the line ending at a blank that names an
// executable file is the program. No handle when the program cannot be
// started (missing, not an executable file, or the command line names none).
TProcess StartProgram(std::u16string_view commandLine);

// The desktop's "open" action: starts xdg-open (found through PATH) with the
// target as its one argument, in `folder` (the current folder when empty),
// and returns at once: true when the opener was started, false when it could
// not be (no opener, or no such folder). The opener runs detached, in a
// session of its own, and is never waited for
// (without a desktop it runs the document's program in the foreground); it
// is reaped in the background when it ends, like any closed TProcess.
bool ShellOpen(std::u16string_view target, std::u16string_view folder);

}  // namespace kiv::platform
