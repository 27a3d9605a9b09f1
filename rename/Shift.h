// Date shifts for the names: a shift read as exiftool users write it, and a moment moved by it
// along the calendar. Only the moment changes; no file and no metadata are written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exif/Moment.h"
#include "platform/LocalTime.h"

// A shift as read. Years and months move along the calendar; days, hours, minutes and seconds
// are one count of seconds, as a day of wall-clock time is always 86400 s.
struct TShift {
  bool Backward = false;
  int Years = 0;
  int Months = 0;
  std::int64_t Seconds = 0;
};

// Reads a shift "[+|-]DATE TIME" or "[+|-]TIME":
// - DATE is "Y:M:D", "M:D" or "D" (years, months, days), TIME is "H:M:S", "H:M" or "H"
//   (hours, minutes, seconds): "+1:30" is one hour thirty, "-0:0:42" 42 seconds back,
//   "+1:0:0 0" one year, "-0:0:1 2:0:0" one day and two hours back;
// - a number left empty is 0 ("1::" is one hour), the sign is + when none is given;
// - days, hours and minutes may hold a decimal fraction that makes whole seconds ("1.5" is one
//   hour thirty, "2.5 0" two days twelve hours); years, months and seconds are whole numbers;
// - no number may reach past the calendar's 9998 years (a usage error, never an overflow).
// A shift of the zone ("0:0:0+5:0") is refused. On failure why holds the reason.
bool ParseShift(std::string_view text, TShift& shift, std::string& why);

// Moves a valid moment by the shift: first the years and months, a day past the new month's end
// becoming its last day (2008:01:31 + 1 month is 2008:02:29, 2008:02:29 + 1 year is
// 2009:02:28), then the seconds, across days, months and years. A backward shift takes the
// same steps back, so "-0:1:0 0" from 2008:03:31 is 2008:02:29. The zone and the sub-seconds
// stay; Text becomes the new date in EXIF form. False, and the moment as it was, when the
// moment is not Valid or the result falls outside the years 1 to 9999.
bool ApplyShift(TMoment& moment, const TShift& shift);

// The moment's calendar fields as seconds from 1970-01-01 00:00:00, read as if they were UTC.
std::int64_t WallSeconds(const TMoment& moment);

// Sets a moment to the wall-clock time given as seconds from 1970-01-01 00:00:00: its calendar
// fields, Valid, and Text in EXIF form, "YYYY:MM:DD HH:MM:SS". The zone and the sub-seconds
// stay. False, and the moment as it was, for a time outside the years 1 to 9999.
bool SetWallSeconds(TMoment& moment, std::int64_t seconds);
