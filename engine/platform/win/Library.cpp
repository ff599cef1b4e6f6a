// The library's entry point. It only notes that the process is ending; the
// remaining characters are released by the destructors of static objects,
// which the C runtime runs right after this entry point returns from
// DLL_PROCESS_DETACH (at FreeLibrary as at process exit).
#include <atomic>

#include "platform/win/WinApi.h"

namespace kiv::platform::win {
namespace {

std::atomic<bool> gProcessExiting{false};

}  // namespace

bool ProcessExiting() { return gProcessExiting.load(); }

}  // namespace kiv::platform::win

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // A non-nil `reserved` at detach means the process is exiting, not that a
  // host called FreeLibrary.
  if (reason == DLL_PROCESS_DETACH && reserved != nullptr) {
    kiv::platform::win::gProcessExiting = true;
  }
  return TRUE;
}
