// TMoment: one date of a file as the rename names after it: the text the file gives, the
// calendar fields of that text when it is a valid date and time, its zone and sub-seconds when
// the file gives them, and which date of which field of which container it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Which date of a file: when the photo was taken (DateTimeOriginal), digitized
// (DateTimeDigitized), or last changed (DateTime).
enum class TDateTag { Modified, Taken, Digitized };

// The tag's name as reasons give it: "DateTime", "DateTimeOriginal" or "DateTimeDigitized".
const char* DateTagName(TDateTag tag);

struct TMoment {
  // The value as the file gives it, e.g. "2005:06:12 14:33:01". The default name is this text
  // with every ":" turned into "-", byte for byte, as long as nothing changed the moment.
  std::string Text;
  // True when Text is a calendar date and time; the fields below then hold it.
  bool Valid = false;
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  // The offset from UTC east of Greenwich in minutes, when the file gives one.
  std::optional<int> ZoneMinutes;
  // Decimal fraction digits of the second ("85" is 0.85 s); empty when the file gives none.
  std::string SubSeconds;
  // Where the moment came from: the date it stands for, the field ("DateTimeOriginal",
  // "xmp:CreateDate", "mvhd creation time") and the container ("JPEG", "HEIF", "QuickTime").
  // The two names are constants of the program, which outlive every moment.
  TDateTag Tag = TDateTag::Modified;
  std::string_view Field;
  std::string_view Container;
};

// Fills the fields of moment from its Text when that is "YYYY:MM:DD HH:MM:SS" naming a real
// calendar date (years 1 to 9999, seconds 0 to 59) and sets Valid; leaves Valid false
// otherwise. Trailing blanks after the seconds are allowed, as cameras pad the field.
void ParseExifDateText(TMoment& moment);

// Reads an EXIF offset ("+02:00", "-05:30", as OffsetTimeOriginal holds it) into minutes east
// of UTC; false for any other text, "   :  " (unknown) included.
bool ParseZoneOffset(std::string_view text, int& minutes);

// The name of a kind of directory as notes give it: "image", "Exif", "GPS", "Interoperability".
const char* DirectoryKindName(uint8_t kind);

// Days in the month of the year, by the Gregorian calendar.
int DaysInMonth(int year, int month);
