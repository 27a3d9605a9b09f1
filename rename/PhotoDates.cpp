#include "rename/PhotoDates.h"

#include <algorithm>
#include <exception>

#include "exif/DateSink.h"
#include "formats/Formats.h"
#include "platform/FileStream.h"
#include "rename/RenameRun.h"

namespace {

constexpr TDateTag AllDates[] = {TDateTag::Modified, TDateTag::Taken, TDateTag::Digitized};
constexpr const char* CannotRead = "the EXIF data cannot be read";

// SubSecTime's digits without the blanks cameras pad them with; "" for any other text.
std::string FractionDigits(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::string();
  return std::string(text);
}

}  // namespace

// The note for a date that only the reading past damage gave; "" when that reading met none.
std::string DamageNote(const TDateSink& past, TDateTag tag, std::string_view format) {
  if (past.DamagedFile()) return "read despite a damaged " + std::string(format) + " file";
  // DateTime stands in the first directory, the others in the Exif directory.
  const uint8_t kind = tag == TDateTag::Modified ? ikMain : ikExif;
  if (past.DamagedAtTop() || past.Damaged(kind))
    return std::string("read despite a damaged ") +
           DirectoryKindName(past.DamagedAtTop() ? past.TopKind() : kind) + " directory";
  // Read whole the second time (an Exif segment after another APP1 segment): nothing to note.
  return std::string();
}

TPhotoDates ReadPhotoDates(const std::string& path) {
  TPhotoDates dates;
  // The walk that stops at damage gives what the tag list gives; a file it reads with a failure
  // is read again past damage, for the dates that walk lost.
  TDateSink whole;
  TDateSink past(true);
  const TFormat* format = nullptr;
  bool read = false, readPast = false;
  std::string error;
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    const uint8_t* head = nullptr;
    const int32_t held = file.View(0, HeadSize, head);
    format = FormatToRead(std::span<const uint8_t>(head, static_cast<size_t>(held)), path);
    if (format == nullptr) {
      dates.Problem = CannotRead;
      return dates;
    }
    try {
      read = format->ReadExif(file, whole);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (!read || whole.SawFailedDirectory()) {
      try {
        readPast = format->ReadExif(file, past);
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception& e) {
    dates.Problem = std::string(CannotRead) + " (" + e.what() + ")";
    return dates;
  }
  const std::string unreadable =
      error.empty() ? std::string(CannotRead) : std::string(CannotRead) + " (" + error + ")";
  if (!read && !readPast && !past.DamagedAtTop()) {
    dates.Problem = unreadable;
    return dates;
  }
  dates.DamagedAtTop = !read && !readPast;
  if (dates.DamagedAtTop) dates.Unreadable = unreadable;
  for (const TDateTag tag : AllDates) {
    const bool fromWhole = read && !whole.Value(tag).empty();
    const TDateSink& sink = fromWhole ? whole : past;
    if (!fromWhole && !sink.Value(tag).empty())
      dates.DamageNote(tag) = DamageNote(past, tag, format->Name);
    TMoment& moment = dates.Of(tag);
    moment.Text = sink.Value(tag);
    moment.Tag = tag;
    moment.Field = DateTagName(tag);
    moment.Container = format->Name;
    ParseExifDateText(moment);
    moment.SubSeconds = FractionDigits(sink.SubSeconds(tag));
    int zone = 0;
    if (ParseZoneOffset(sink.Offset(tag), zone)) moment.ZoneMinutes = zone;
  }
  const TDateSink& camera = read ? whole : past;
  dates.Make = camera.Make();
  dates.Model = camera.Model();
  return dates;
}

std::string DefaultStem(const TMoment& moment) {
  std::string stem = moment.Text;
  std::replace(stem.begin(), stem.end(), ':', '-');
  return stem;
}

bool ChooseDate(const TPhotoDates& dates, const std::vector<TDateTag>& order, TMoment& chosen,
                std::string& note, std::string& why) {
  why.clear();
  for (const TDateTag tag : order) {
    const TMoment& moment = dates.Of(tag);
    const std::string stem = DefaultStem(moment);
    const std::string& damage = dates.DamageNote(tag);
    const char* reason = nullptr;
    if (stem.empty())
      reason = " is missing";
    else if (stem == "0000-00-00 00-00-00")
      reason = " is all zero";
    else if (!IsPlainDateName(stem))
      reason = " is not a plain name";
    else if (!damage.empty() && !moment.Valid)
      reason = " is not a valid date";
    if (reason == nullptr) {
      chosen = moment;
      note = damage;
      return true;
    }
    if (!why.empty()) why += ", ";
    why += DateTagName(tag);
    why += reason;
  }
  // A file whose first directory is damaged and that gave no date of the list: its EXIF is
  // what cannot be read, as for the walk that stops at damage.
  if (dates.DamagedAtTop) why = dates.Unreadable;
  return false;
}
