// The environment in force; see Environment.h.
#include "platform/Environment.h"

#include <mutex>

#include "platform/SystemClock.h"

namespace kiv::platform {

namespace {

// Held for every read and write of gEnvironment, so a copy never mixes the fields of two
// environments.
std::mutex gMutex;
TEnvironment gEnvironment;

}  // namespace

TEnvironment ReplaceEnvironment(const TEnvironment& environment) {
  std::lock_guard<std::mutex> lock(gMutex);
  TEnvironment replaced = gEnvironment;
  gEnvironment = environment;
  return replaced;
}

TEnvironment CurrentEnvironment() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gEnvironment;
}

uint32_t RandomSeedNow() {
  const std::optional<uint32_t> fixed = CurrentEnvironment().RandomSeed;
  // Tests whether a seed is present, not its value, so a fixed seed of 0 is used as given.
  return fixed ? *fixed : SystemUtcTimeOfDayMs();
}

}  // namespace kiv::platform
