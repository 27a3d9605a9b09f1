#include "platform/LocalTime.h"

#include <time.h>

#include <limits>

bool LocalOffsetAt(std::int64_t utcSeconds, int& offsetSeconds) {
  if (utcSeconds < std::numeric_limits<time_t>::min() ||
      utcSeconds > std::numeric_limits<time_t>::max())
    return false;
  const time_t at = static_cast<time_t>(utcSeconds);
  // localtime_r need not read TZ again by itself; tzset makes a changed zone count.
  tzset();
  struct tm wall {};
  if (localtime_r(&at, &wall) == nullptr) return false;
  TCivilTime local;
  local.Year = wall.tm_year + 1900;
  local.Month = wall.tm_mon + 1;
  local.Day = wall.tm_mday;
  local.Hour = wall.tm_hour;
  local.Minute = wall.tm_min;
  local.Second = wall.tm_sec;
  offsetSeconds = static_cast<int>(SecondsFromCivil(local) - utcSeconds);
  return true;
}
