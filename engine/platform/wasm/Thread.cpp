// WebAssembly: the module is built without threads. Only the watcher of an
// entrusted program would start one, and no program ever starts here
// (wasm/Process.cpp), so Start refusing is never reached in practice.
#include "platform/Thread.h"

#include <system_error>

namespace kiv::platform {

struct TThread::TImpl {};

TThread::TThread() : FImpl(std::make_unique<TImpl>()) {}

TThread::~TThread() = default;

void TThread::Start(std::function<void()>) {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                          "no threads in this build");
}

bool TThread::Started() const { return false; }

void TThread::Join() {}

}  // namespace kiv::platform
