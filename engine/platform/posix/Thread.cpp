#include "platform/Thread.h"

#include <thread>
#include <utility>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kiv::platform {
namespace {

// Elsewhere than on Linux the thread keeps the default priority; a watcher
// that sleeps almost all the time costs next to nothing either way.
void LowerPriority() {
#if defined(__linux__)
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
}

}  // namespace

struct TThread::TImpl {
  std::thread Thread;
};

TThread::TThread() : FImpl(std::make_unique<TImpl>()) {}

TThread::~TThread() { Join(); }

void TThread::Start(std::function<void()> body) {
  if (Started()) return;
  FImpl->Thread = std::thread([body = std::move(body)] {
    LowerPriority();
    body();
  });
}

bool TThread::Started() const { return FImpl->Thread.joinable(); }

void TThread::Join() {
  if (FImpl->Thread.joinable()) FImpl->Thread.join();
}

}  // namespace kiv::platform
