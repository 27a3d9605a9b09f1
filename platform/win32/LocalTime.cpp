#include "platform/LocalTime.h"

#include <windows.h>

#include <limits>
#include <map>
#include <mutex>
#include <optional>

namespace {

// FILETIME counts 100-nanosecond ticks from 1601-01-01 00:00:00 UTC.
constexpr std::int64_t TicksPerSecond = 10000000;
constexpr std::int64_t SecondsFrom1601To1970 = 11644473600;
constexpr std::int64_t MaxFileTimeSeconds =
    std::numeric_limits<std::int64_t>::max() / TicksPerSecond - SecondsFrom1601To1970;

// The rules of the computer's zone for one year: the daylight-saving dates of that year where
// the zone keeps dates by year (dynamic DST); where that is turned off, the rules the clock
// follows now, which hold no daylight saving when its automatic change is off.
std::optional<TIME_ZONE_INFORMATION> ReadZoneRules(WORD year) {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  TIME_ZONE_INFORMATION rules{};
  if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return std::nullopt;
  if (zone.DynamicDaylightTimeDisabled) {
    if (GetTimeZoneInformation(&rules) == TIME_ZONE_ID_INVALID) return std::nullopt;
  } else if (!GetTimeZoneInformationForYear(year, &zone, &rules)) {
    return std::nullopt;
  }
  return rules;
}

// Each year's rules are read once per process: the system reads them from the registry, which
// takes about a millisecond a call under Wine.
bool ZoneRulesFor(WORD year, TIME_ZONE_INFORMATION& rules) {
  static std::mutex lock;
  static std::map<WORD, std::optional<TIME_ZONE_INFORMATION>> years;
  const std::lock_guard<std::mutex> guard(lock);
  auto known = years.find(year);
  if (known == years.end()) known = years.emplace(year, ReadZoneRules(year)).first;
  if (!known->second) return false;
  rules = *known->second;
  return true;
}

bool ToLocal(const SYSTEMTIME& utc, SYSTEMTIME& local) {
  TIME_ZONE_INFORMATION rules{};
  if (!ZoneRulesFor(utc.wYear, rules) || !SystemTimeToTzSpecificLocalTime(&rules, &utc, &local))
    return false;
  // The local year's rules decide; they differ from the UTC year's only around a new year.
  if (local.wYear == utc.wYear) return true;
  return ZoneRulesFor(local.wYear, rules) && SystemTimeToTzSpecificLocalTime(&rules, &utc, &local);
}

std::int64_t TicksOf(const FILETIME& stamp) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(stamp.dwHighDateTime) << 32) |
                                   stamp.dwLowDateTime);
}

}  // namespace

bool LocalOffsetAt(std::int64_t utcSeconds, int& offsetSeconds) {
  if (utcSeconds < -SecondsFrom1601To1970 || utcSeconds > MaxFileTimeSeconds) return false;
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(utcSeconds + SecondsFrom1601To1970) * TicksPerSecond;
  FILETIME utcFile{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{}, local{};
  FILETIME localFile{};
  if (!FileTimeToSystemTime(&utcFile, &utc) || !ToLocal(utc, local) ||
      !SystemTimeToFileTime(&local, &localFile))
    return false;
  offsetSeconds = static_cast<int>((TicksOf(localFile) - TicksOf(utcFile)) / TicksPerSecond);
  return true;
}
