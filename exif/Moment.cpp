#include "exif/Moment.h"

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
