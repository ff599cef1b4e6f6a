// The Windows clock: GetLocalTime for the local date and time, GetSystemTime
// for UTC.
#include "platform/SystemClock.h"
#include "platform/win/WinApi.h"

namespace kiv::platform {

namespace {

constexpr int64_t kMsPerDay = 86'400'000;

// Days from 1899-12-30 to the given day of the proleptic Gregorian calendar.
int64_t DaysSince18991230(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const int64_t daysSince1970 = era * 146097 + dayOfEra - 719468;
  return daysSince1970 + 25569;
}

int64_t MillisecondOfDay(const SYSTEMTIME& t) {
  return ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * int64_t{1000} + t.wMilliseconds;
}

}  // namespace

double SystemLocalDays() {
  SYSTEMTIME local;
  ::GetLocalTime(&local);
  const int64_t days = DaysSince18991230(local.wYear, local.wMonth, local.wDay);
  const double time = static_cast<double>(MillisecondOfDay(local)) / kMsPerDay;
  return static_cast<double>(days) + time;
}

uint32_t SystemUtcTimeOfDayMs() {
  SYSTEMTIME utc;
  ::GetSystemTime(&utc);
  return static_cast<uint32_t>(MillisecondOfDay(utc));
}

}  // namespace kiv::platform
