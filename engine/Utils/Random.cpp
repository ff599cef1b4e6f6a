#include "Utils/Random.h"

#include "platform/Environment.h"

namespace kiv {

namespace {

// The engine runs on one thread, so a plain global is the whole generator.
uint32_t gState = 0;

uint32_t NextState() {
  gState = gState * 134775813u + 1u;  // unsigned arithmetic wraps mod 2^32
  return gState;
}

// The high 32 bits of the new state times `range`: an integer in [0, range).
uint32_t Below(uint64_t range) {
  return static_cast<uint32_t>((static_cast<uint64_t>(NextState()) * range) >> 32);
}

}  // namespace

void Randomize() { gState = platform::RandomSeedNow(); }

double RandomReal() { return static_cast<double>(NextState()) / 4294967296.0; }

int32_t RandomInt(int32_t n) {
  // A draw was asked for even when n is 0, so the state advances in any case.
  if (n >= 0) return static_cast<int32_t>(Below(static_cast<uint64_t>(n)));
  const uint64_t magnitude = static_cast<uint64_t>(-static_cast<int64_t>(n));
  return -static_cast<int32_t>(Below(magnitude));
}

}  // namespace kiv
