/*
 * Watches one external program from its own thread. Execute alternates timed waits with looks at
 * the stop flag, which the destructor sets before it joins.
 */
#include "Character/Script/Entrust.h"

#include <utility>

namespace kiv {

TEntrust::TEntrust(bool createSuspended, TOnDone onDone, platform::TProcess process)
    : FOnDone(std::move(onDone)), FProcess(std::move(process)) {
  if (!createSuspended) Start();
}

TEntrust::~TEntrust() {
  Terminate();
  WaitFor();
}

void TEntrust::Start() {
  if (!FThread.Started()) FThread.Start([this] { Execute(); });
}

void TEntrust::Terminate() { FTerminated = true; }

void TEntrust::WaitFor() { FThread.Join(); }

void TEntrust::Execute() {
  platform::TWaitResult result = platform::TWaitResult::TimedOut;
  while (result == platform::TWaitResult::TimedOut && !FTerminated) {
    result = FProcess.WaitFor(kWaitPeriodMs);
  }
  // Set before the callback runs, so code reacting to it already finds ProgramEnded true.
  if (result != platform::TWaitResult::TimedOut) FProgramEnded = true;
  FProcess.Close();
  if (FOnDone) FOnDone();
}

}  // namespace kiv
