// WebAssembly: a page or a JavaScript host has no processes to start, so no
// program ever starts. SHELL:, ENTRUST and RESULT then answer as they do for a
// character that may not execute anything, whatever "allowexecute" says.
#include "platform/Process.h"

namespace kiv::platform {

TProcess::TProcess(TProcess&& other) noexcept
    : FPid(other.FPid), FReaped(other.FReaped), FExitCode(other.FExitCode) {
  other.FPid = -1;
}

TProcess& TProcess::operator=(TProcess&& other) noexcept {
  if (this != &other) {
    FPid = other.FPid;
    FReaped = other.FReaped;
    FExitCode = other.FExitCode;
    other.FPid = -1;
  }
  return *this;
}

TWaitResult TProcess::WaitFor(int) { return TWaitResult::Failed; }

void TProcess::Close() { FPid = -1; }

TProcess StartProgram(std::u16string_view) { return {}; }

bool ShellOpen(std::u16string_view, std::u16string_view) { return false; }

}  // namespace kiv::platform
