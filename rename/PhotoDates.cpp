#include "rename/PhotoDates.h"

#include <algorithm>
#include <exception>

#include "exif/DateSink.h"
#include "formats/Formats.h"
#include "platform/FileStream.h"
#include "rename/RenameRun.h"

namespace {

constexpr TDateTag AllDates[] = {TDateTag::Modified, TDateTag::Taken, TDateTag::Digitized};

}  // namespace

TPhotoDates ReadPhotoDates(const std::string& path) {
  TPhotoDates dates;
  TDateSink sink;
  const TFormat* format = nullptr;
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    const uint8_t* head = nullptr;
    const int32_t held = file.View(0, HeadSize, head);
    format = FormatToRead(std::span<const uint8_t>(head, static_cast<size_t>(held)), path);
    if (format == nullptr || !format->ReadExif(file, sink)) {
      dates.Problem = "the EXIF data cannot be read";
      return dates;
    }
  } catch (const std::exception& e) {
    dates.Problem = std::string("the EXIF data cannot be read (") + e.what() + ")";
    return dates;
  }
  for (const TDateTag tag : AllDates) {
    TMoment& moment = dates.Of(tag);
    moment.Text = sink.Value(tag);
    moment.Tag = tag;
    moment.Field = DateTagName(tag);
    moment.Container = format->Name;
    ParseExifDateText(moment);
  }
  return dates;
}

std::string DefaultStem(const TMoment& moment) {
  std::string stem = moment.Text;
  std::replace(stem.begin(), stem.end(), ':', '-');
  return stem;
}

bool ChooseDate(const TPhotoDates& dates, const std::vector<TDateTag>& order, TMoment& chosen,
                std::string& why) {
  why.clear();
  for (const TDateTag tag : order) {
    const TMoment& moment = dates.Of(tag);
    const std::string stem = DefaultStem(moment);
    const char* reason = nullptr;
    if (stem.empty())
      reason = " is missing";
    else if (stem == "0000-00-00 00-00-00")
      reason = " is all zero";
    else if (!IsPlainDateName(stem))
      reason = " is not a plain name";
    if (reason == nullptr) {
      chosen = moment;
      return true;
    }
    if (!why.empty()) why += ", ";
    why += DateTagName(tag);
    why += reason;
  }
  return false;
}
