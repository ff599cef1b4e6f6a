#include <chrono>
#include <ctime>

#include "platform/SystemClock.h"

namespace kiv::platform {

namespace {

// 1970-01-01 counted in days since 1899-12-30.
constexpr double kUnixEpochDays = 25569.0;
constexpr int64_t kMsPerDay = 86'400'000;

int64_t UnixMillisecondsNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

double SystemLocalDays() {
  int64_t ms = UnixMillisecondsNow();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Local wall-clock time as if it were UTC, so the day count is the local one.
  int64_t localSeconds = static_cast<int64_t>(seconds) + local.tm_gmtoff;
  int64_t localMs = localSeconds * 1000 + ms % 1000;
  int64_t days = localMs / kMsPerDay;
  int64_t dayMs = localMs % kMsPerDay;
  if (dayMs < 0) {
    dayMs += kMsPerDay;
    --days;
  }
  return kUnixEpochDays + static_cast<double>(days) + static_cast<double>(dayMs) / kMsPerDay;
}

uint32_t SystemUtcTimeOfDayMs() {
  int64_t ms = UnixMillisecondsNow() % kMsPerDay;
  if (ms < 0) ms += kMsPerDay;
  return static_cast<uint32_t>(ms);
}

}  // namespace kiv::platform
