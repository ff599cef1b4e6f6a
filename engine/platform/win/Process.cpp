// Starting programs through CreateProcessW and opening documents through
// ShellExecuteW.
#include "platform/Process.h"

#include "platform/win/WinApi.h"
// After windows.h.
#include <shellapi.h>

namespace kiv::platform {

TProcess::TProcess(TProcess&& other) noexcept
    : FPid(other.FPid), FReaped(other.FReaped), FExitCode(other.FExitCode), FHandle(other.FHandle) {
  other.FPid = -1;
  other.FHandle = nullptr;
}

TProcess& TProcess::operator=(TProcess&& other) noexcept {
  if (this != &other) {
    Close();
    FPid = other.FPid;
    FReaped = other.FReaped;
    FExitCode = other.FExitCode;
    FHandle = other.FHandle;
    other.FPid = -1;
    other.FHandle = nullptr;
  }
  return *this;
}

TWaitResult TProcess::WaitFor(int timeoutMs) {
  if (!Valid() || FHandle == nullptr) return TWaitResult::Failed;
  if (FReaped) return TWaitResult::Ended;
  switch (::WaitForSingleObject(FHandle, timeoutMs < 0 ? 0 : static_cast<DWORD>(timeoutMs))) {
    case WAIT_OBJECT_0: {
      DWORD code = 0;
      FReaped = true;
      FExitCode = ::GetExitCodeProcess(FHandle, &code) ? static_cast<int>(code) : -1;
      return TWaitResult::Ended;
    }
    case WAIT_TIMEOUT:
      return TWaitResult::TimedOut;
    default:
      return TWaitResult::Failed;
  }
}

// Closing the handle never stops the program.
void TProcess::Close() {
  if (FHandle != nullptr) ::CloseHandle(FHandle);
  FHandle = nullptr;
  FPid = -1;
}

// The program is the first item of the command line, found by Windows' own
// rules (an unquoted path with blanks is tried at each blank); the engine's
// environment and current folder; no handles inherited; the window hidden.
TProcess StartProgram(std::u16string_view commandLine) {
  if (commandLine.empty()) return {};
  std::wstring line = win::Wide(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
    return {};
  }
  ::CloseHandle(info.hThread);
  return TProcess(info.hProcess, static_cast<int>(info.dwProcessId));
}

bool ShellOpen(std::u16string_view target, std::u16string_view folder) {
  const std::wstring file = win::Wide(target);
  const std::wstring directory = win::WidePath(folder);
  HINSTANCE result = ::ShellExecuteW(nullptr, L"open", file.c_str(), nullptr,
                                     directory.empty() ? nullptr : directory.c_str(), SW_SHOW);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace kiv::platform
