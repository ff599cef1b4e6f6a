// Starting programs through CreateProcessW and opening documents through
// ShellExecuteW.
#include "platform/Process.h"

#include "platform/win/WinApi.h"
// After windows.h.
#include <shellapi.h>

namespace kiv::platform {

// A process handle and the process's id; the handle is closed with it.
struct TProcess::TImpl {
  TImpl(HANDLE handle, int id) : Handle(handle), Id(id) {}
  ~TImpl() { ::CloseHandle(Handle); }
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;

  const HANDLE Handle;
  const int Id;
  bool Ended = false;
  int ExitCode = -1;
};

TProcess::TProcess() = default;
TProcess::TProcess(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}
TProcess::~TProcess() = default;
TProcess::TProcess(TProcess&& other) noexcept = default;
TProcess& TProcess::operator=(TProcess&& other) noexcept = default;

int TProcess::Id() const { return FImpl ? FImpl->Id : -1; }

int TProcess::ExitCode() const { return FImpl ? FImpl->ExitCode : -1; }

// Closing the handle never stops the program.
void TProcess::Close() { FImpl.reset(); }

TWaitResult TProcess::WaitFor(int timeoutMs) {
  if (!FImpl) return TWaitResult::Failed;
  if (FImpl->Ended) return TWaitResult::Ended;
  const DWORD timeout = timeoutMs < 0 ? 0 : static_cast<DWORD>(timeoutMs);
  switch (::WaitForSingleObject(FImpl->Handle, timeout)) {
    case WAIT_OBJECT_0: {
      DWORD code = 0;
      FImpl->Ended = true;
      FImpl->ExitCode = ::GetExitCodeProcess(FImpl->Handle, &code) ? static_cast<int>(code) : -1;
      return TWaitResult::Ended;
    }
    case WAIT_TIMEOUT:
      return TWaitResult::TimedOut;
    default:
      return TWaitResult::Failed;
  }
}

// The program in double quotes, so that a path with blanks is that path and
// never a shorter one that happens to name a program too (Windows tries an
// unquoted path at each blank); the arguments as written. The engine's
// environment and current folder; no handles inherited; the window hidden.
TProcess StartProgram(std::u16string_view program, std::u16string_view arguments) {
  if (program.empty()) return {};
  std::wstring line = L"\"" + win::Wide(program) + L"\" " + win::Wide(arguments);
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
  return TProcess(
      std::make_unique<TProcess::TImpl>(info.hProcess, static_cast<int>(info.dwProcessId)));
}

bool ShellOpen(std::u16string_view target, std::u16string_view folder) {
  const std::wstring file = win::Wide(target);
  const std::wstring directory = win::WidePath(folder);
  HINSTANCE result = ::ShellExecuteW(nullptr, L"open", file.c_str(), nullptr,
                                     directory.empty() ? nullptr : directory.c_str(), SW_SHOW);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace kiv::platform
