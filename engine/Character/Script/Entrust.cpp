#include "Character/Script/Entrust.h"

#include <utility>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kiv {
namespace {

// On Linux the nice value belongs to each thread, so the watcher alone drops
// to 19. Elsewhere the thread keeps the default priority; a watcher that
// sleeps almost all the time costs next to nothing either way.
void LowerPriority() {
#if defined(__linux__)
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
}

}  // namespace

TEntrust::TEntrust(bool createSuspended, TOnDone onDone, platform::TProcess process)
    : FOnDone(std::move(onDone)), FProcess(std::move(process)) {
  if (!createSuspended) Start();
}

TEntrust::~TEntrust() {
  Terminate();
  WaitFor();
}

void TEntrust::Start() {
  if (!FThread.joinable()) FThread = std::thread(&TEntrust::Execute, this);
}

void TEntrust::Terminate() { FTerminated = true; }

void TEntrust::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

void TEntrust::Execute() {
  LowerPriority();
  platform::TWaitResult result = platform::TWaitResult::TimedOut;
  while (result == platform::TWaitResult::TimedOut && !FTerminated) {
    result = FProcess.WaitFor(WaitPeriodMs);
  }
  if (result != platform::TWaitResult::TimedOut) FProgramEnded = true;
  FProcess.Close();
  if (FOnDone) FOnDone();
}

}  // namespace kiv
