// Starting other programs: the only place where the engine starts processes.
//
// A program is always started directly from an argument vector, never through
// a shell, so nothing in a command line can make the engine run a shell
// command. (An executable text file without a "#!" line is handed to /bin/sh
// as the script file to run, as the exec functions that search PATH do; its
// arguments still pass as a vector.)
//
// A started program gets /dev/null as standard input, output and error (it has
// no window to show), inherits no other descriptors, and runs with the
// engine's environment, an empty signal mask and SIGPIPE at its default.
//
// A TProcess is the engine's handle on one started program. Closing the handle
// never stops the program, and never leaves anything behind in the host that
// would have to outlive the library: a host may unload the library at once
// while the program runs on.
//
// On POSIX a program is never a child of the host. The engine starts a small
// go-between process (a copy of the host that runs only system calls) which
// starts the program, reports its end, and ends itself when the handle is
// closed; a program still running then passes to the system's reaper (init,
// or the host's subreaper). So no code of the library has to run in the host
// for a program once its handle is closed.
//
// On Windows the handle is a process handle: StartProgram hands CreateProcessW
// the command line with the program in double quotes (no shell; the program's
// window hidden), and ShellOpen is ShellExecuteW with the verb "open", true
// when it answers more than 32. Windows has no zombies: closing the handle
// is all there is to letting go.
#pragma once

#include <memory>
#include <string_view>

namespace kiv::platform {

enum class TWaitResult { Ended, TimedOut, Failed };

// A handle on a started program (move-only). The default handle holds none.
class TProcess {
 public:
  struct TImpl;  // the operating system's side

  TProcess();
  explicit TProcess(std::unique_ptr<TImpl> impl);  // made by StartProgram
  ~TProcess();
  TProcess(TProcess&& other) noexcept;
  TProcess& operator=(TProcess&& other) noexcept;  // closes the handle it held
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  bool Valid() const { return FImpl != nullptr; }
  // The program's process id; -1 without a handle.
  int Id() const;

  // Waits up to timeoutMs for the program to end. Failed without a handle, or
  // when the end can no longer be learnt.
  TWaitResult WaitFor(int timeoutMs);
  // The exit status after WaitFor gave Ended; -1 when the program was ended by
  // a signal or has not ended.
  int ExitCode() const;

  // Lets go of the program without stopping it.
  void Close();

 private:
  std::unique_ptr<TImpl> FImpl;
};

// Starts `program` (a path; a backslash counts as "/" on POSIX) with the
// arguments written as a Windows command line (platform/CommandLine.h), in
// the current folder. The program is the whole path as given, blanks
// included. No handle when the program cannot be started (missing, or not an
// executable file).
TProcess StartProgram(std::u16string_view program, std::u16string_view arguments);

// The desktop's "open" action: starts xdg-open (found through PATH) with the
// target as its one argument, in `folder` (the current folder when empty),
// and returns at once: true when the opener was started, false when it could
// not be (no opener, or no such folder). The opener runs detached, in a
// session of its own, and is never waited for
// (without a desktop it runs the document's program in the foreground).
bool ShellOpen(std::u16string_view target, std::u16string_view folder);

}  // namespace kiv::platform
