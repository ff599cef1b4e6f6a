// The engine's thread on Windows: a work callback of the system thread pool
// (see platform/Thread.h for why not a thread of its own).
#include "platform/Thread.h"

#include <system_error>
#include <utility>

#include "platform/win/WinApi.h"

namespace kiv::platform {

struct TThread::TImpl {
  std::function<void()> Body;
  PTP_WORK Work = nullptr;  // set while a body has been handed to the pool
};

namespace {

VOID CALLBACK RunPoolWork(PTP_CALLBACK_INSTANCE instance, PVOID context, PTP_WORK) {
  auto* body = static_cast<std::function<void()>*>(context);
  ::CallbackMayRunLong(instance);
  const HANDLE self = ::GetCurrentThread();
  const int priority = ::GetThreadPriority(self);
  ::SetThreadPriority(self, THREAD_PRIORITY_LOWEST);
  try {
    (*body)();
  } catch (...) {
    // Nothing may unwind into the pool.
  }
  // The pool's thread goes back as it came.
  ::SetThreadPriority(self, priority);
}

}  // namespace

TThread::TThread() : FImpl(std::make_unique<TImpl>()) {}

TThread::~TThread() { Join(); }

void TThread::Start(std::function<void()> body) {
  if (Started()) return;
  FImpl->Body = std::move(body);
  FImpl->Work = ::CreateThreadpoolWork(RunPoolWork, &FImpl->Body, nullptr);
  if (FImpl->Work == nullptr) {
    const DWORD error = ::GetLastError();
    FImpl->Body = nullptr;
    throw std::system_error(static_cast<int>(error), std::system_category());
  }
  ::SubmitThreadpoolWork(FImpl->Work);
}

bool TThread::Started() const { return FImpl->Work != nullptr; }

// The pool reports a callback done once it has returned, so no code of the
// library runs on the pool's thread after this wait (a host may be unloading
// the library). A body the pool has not begun yet is dropped rather than
// waited for: a pool kept busy by the host must not hold up the host's own
// thread. While the process exits the pool's threads are already gone, maybe
// in the middle of the pool's own bookkeeping, so the pool is left alone.
void TThread::Join() {
  if (FImpl->Work == nullptr) return;
  if (!win::ProcessExiting()) {
    ::WaitForThreadpoolWorkCallbacks(FImpl->Work, TRUE);
    ::CloseThreadpoolWork(FImpl->Work);
  }
  FImpl->Work = nullptr;
  FImpl->Body = nullptr;
}

}  // namespace kiv::platform
