#include "rename/Zone.h"

#include "platform/LocalTime.h"
#include "platform/StringList.h"
#include "rename/Shift.h"

namespace {

// Kiribati's +14:00 is the widest offset of the world's zones; west of Greenwich none passes
// -12:00, and an offset up to -14:00 is let through as well.
constexpr int MaxZoneHours = 14;
constexpr int MinutesPerHour = 60;

// The two digits at text[at], or -1.
int TwoDigits(std::string_view text, size_t at) {
  const char high = text[at], low = text[at + 1];
  if (high < '0' || high > '9' || low < '0' || low > '9') return -1;
  return (high - '0') * 10 + (low - '0');
}

}  // namespace

bool ParseZone(std::string_view text, TZone& zone, std::string& why) {
  if (SameTextIgnoringCase(text, "utc") || SameTextIgnoringCase(text, "z")) {
    zone = TZone{};
    return true;
  }
  if (SameTextIgnoringCase(text, "local")) {
    zone = TZone{true, 0};
    return true;
  }
  // +HH:MM, +HHMM or +HH
  // 012345  01234    012
  const bool hasSign = !text.empty() && (text[0] == '+' || text[0] == '-');
  const bool shaped = text.size() == 3 || text.size() == 5 || (text.size() == 6 && text[3] == ':');
  const int hours = hasSign && shaped ? TwoDigits(text, 1) : -1;
  const int minutes = hours < 0 || text.size() == 3 ? 0 : TwoDigits(text, text.size() - 2);
  if (hours < 0 || minutes < 0) {
    why = "a zone is utc, local, or an offset such as +02:00 or -0530";
    return false;
  }
  if (minutes >= MinutesPerHour ||
      hours * MinutesPerHour + minutes > MaxZoneHours * MinutesPerHour) {
    why = "an offset runs from -14:00 to +14:00, with minutes below 60";
    return false;
  }
  const int offset = hours * MinutesPerHour + minutes;
  zone = TZone{false, text[0] == '-' ? -offset : offset};
  return true;
}

TZoneOutcome ConvertToZone(TMoment& moment, const TZone& zone) {
  if (!moment.Valid) return TZoneOutcome::NotValid;
  if (!moment.ZoneMinutes) return TZoneOutcome::ZoneUnknown;
  const std::int64_t utc =
      WallSeconds(moment) - std::int64_t{*moment.ZoneMinutes} * SecondsPerMinute;
  std::int64_t offsetSeconds = zone.Minutes * SecondsPerMinute;
  if (zone.Local) {
    int localOffset = 0;
    if (!LocalOffsetAt(utc, localOffset) || localOffset % SecondsPerMinute != 0)
      return TZoneOutcome::OutOfRange;
    offsetSeconds = localOffset;
  }
  if (!SetWallSeconds(moment, utc + offsetSeconds)) return TZoneOutcome::OutOfRange;
  moment.ZoneMinutes = static_cast<int>(offsetSeconds / SecondsPerMinute);
  return TZoneOutcome::Converted;
}
