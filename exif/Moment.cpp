#include "exif/Moment.h"

#include "exif/TagNames.h"

namespace {

// The number of width digits at text[at], or -1 when one of them is no digit.
int Digits(std::string_view text, size_t at, size_t width) {
  int value = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

const char* DateTagName(TDateTag tag) {
  switch (tag) {
    case TDateTag::Modified:
      return "DateTime";
    case TDateTag::Taken:
      return "DateTimeOriginal";
    default:
      return "DateTimeDigitized";
  }
}

int DaysInMonth(int year, int month) {
  static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
  return month >= 1 && month <= 12 ? Days[month - 1] : 0;
}

void ParseExifDateText(TMoment& moment) {
  // YYYY:MM:DD HH:MM:SS
  // 0123456789012345678
  moment.Valid = false;
  std::string_view text = moment.Text;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() != 19 || text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return;
  const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return;
  moment.Year = year;
  moment.Month = month;
  moment.Day = day;
  moment.Hour = hour;
  moment.Minute = minute;
  moment.Second = second;
  moment.Valid = true;
}

bool ParseZoneOffset(std::string_view text, int& minutes) {
  // +HH:MM
  // 012345
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return false;
  const int hours = Digits(text, 1, 2), mins = Digits(text, 4, 2);
  // Zones run from -12:00 to +14:00.
  if (hours < 0 || mins < 0 || mins > 59 || hours * 60 + mins > 14 * 60) return false;
  minutes = (text[0] == '-' ? -1 : 1) * (hours * 60 + mins);
  return true;
}

const char* DirectoryKindName(uint8_t kind) {
  switch (kind) {
    case ikMain:
      return "image";
    case ikExif:
      return "Exif";
    case ikGps:
      return "GPS";
    default:
      return "Interoperability";
  }
}
