// The engine's thread on Windows: a callback of the system thread pool (see
// platform/Thread.h for why not a thread of its own).
#include "platform/Thread.h"

#include <system_error>
#include <utility>

#include "platform/win/WinApi.h"

namespace kiv::platform {
namespace {

struct TPoolWork {
  std::function<void()> Body;
  HANDLE Done = nullptr;  // set by the pool once the callback has returned
};

VOID CALLBACK RunPoolWork(PTP_CALLBACK_INSTANCE instance, PVOID context) {
  auto* work = static_cast<TPoolWork*>(context);
  // The pool sets the event after the callback has returned, so no code of
  // the library runs on this thread once Join has seen it.
  ::SetEventWhenCallbackReturns(instance, work->Done);
  ::CallbackMayRunLong(instance);
  const HANDLE self = ::GetCurrentThread();
  const int priority = ::GetThreadPriority(self);
  ::SetThreadPriority(self, THREAD_PRIORITY_LOWEST);
  try {
    work->Body();
  } catch (...) {
    // Nothing may unwind into the pool.
  }
  // The pool's thread goes back as it came.
  ::SetThreadPriority(self, priority);
}

}  // namespace

struct TThread::TImpl : TPoolWork {};

TThread::TThread() : FImpl(std::make_unique<TImpl>()) {}

TThread::~TThread() { Join(); }

void TThread::Start(std::function<void()> body) {
  if (Started()) return;
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (done == nullptr)
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category());
  FImpl->Body = std::move(body);
  FImpl->Done = done;
  if (!::TrySubmitThreadpoolCallback(RunPoolWork, static_cast<TPoolWork*>(FImpl.get()), nullptr)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(done);
    FImpl->Done = nullptr;
    FImpl->Body = nullptr;
    throw std::system_error(static_cast<int>(error), std::system_category());
  }
}

bool TThread::Started() const { return FImpl->Done != nullptr; }

void TThread::Join() {
  if (FImpl->Done == nullptr) return;
  // While the process exits the pool's threads are already gone.
  if (!win::ProcessExiting()) ::WaitForSingleObject(FImpl->Done, INFINITE);
  ::CloseHandle(FImpl->Done);
  FImpl->Done = nullptr;
  FImpl->Body = nullptr;
}

}  // namespace kiv::platform
