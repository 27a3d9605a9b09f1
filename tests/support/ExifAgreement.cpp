#include "tests/support/ExifAgreement.h"

#include <exception>

#include "exif/DateSink.h"
#include "exif/kxExifStream.h"
#include "formats/Jpeg.h"
#include "platform/Exception.h"
#include "platform/StringList.h"

namespace {

// The one error that may leave the reader of bytes in memory: a file that ends before the first
// directory. The walk's own errors stay inside it.
bool IsReaderError(const std::string& message) { return message == "Out of bounds"; }

// Runs read, which returns the reader's result, and records how it ended.
template <typename Read>
void Run(TExifReading& reading, Read read) {
  try {
    reading.Outcome = read() ? "true" : "false";
  } catch (const Exception& e) {
    reading.Outcome = "error: " + e.Message();
    if (!IsReaderError(e.Message()))
      reading.Problem = "an error the reader does not raise left it: " + e.Message();
  } catch (const std::exception& e) {
    reading.Outcome = "foreign error";
    reading.Problem = std::string("an error that is not the reader's own left it: ") + e.what();
  }
}

}  // namespace

TExifReading ReadTagList(std::span<const uint8_t> file) {
  TExifReading reading;
  TStringList list;
  TMemorySource source(file);
  TTagListSink sink(list);
  Run(reading, [&] { return ReadExifData(source, sink); });
  for (int i = 0; i < list.Count() && reading.Problem.empty(); ++i) {
    const std::string& line = list[i];
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0)
      reading.Problem = "line " + std::to_string(i) + " has no name and \"=\"";
    for (const char c : line) {
      if (static_cast<unsigned char>(c) < 32)
        reading.Problem = "line " + std::to_string(i) + " holds a byte below 32";
    }
  }
  reading.DateTime = list.Values("DateTime");
  for (int i = 0; i < list.Count(); ++i) {
    const std::string& line = list[i];
    if (line.size() >= 10 && line.compare(line.size() - 10, 10, "=[ ERROR ]") == 0)
      ++reading.ErrorLines;
  }
  return reading;
}

TExifReading ReadDateLookup(std::span<const uint8_t> file) {
  TExifReading reading;
  TDateTimeSink sink;
  TMemorySource source(file);
  Run(reading, [&] { return ReadExifData(source, sink); });
  reading.DateTime = sink.DateTime();
  return reading;
}

TExifReading ReadPastDamage(std::span<const uint8_t> file) {
  TExifReading reading;
  TDateSink sink(true);
  TMemorySource source(file);
  Run(reading, [&] { return ReadJpegExif(source, sink); });
  reading.DateTime = sink.Value(TDateTag::Modified);
  return reading;
}

std::string Disagreement(const TExifReading& tags, const TExifReading& date) {
  if (tags.Outcome != date.Outcome)
    return "the tag list gave " + tags.Outcome + ", the date lookup " + date.Outcome;
  if (tags.Outcome == "true" && tags.DateTime != date.DateTime)
    return "the date lookup found \"" + date.DateTime + "\", the tag list \"" + tags.DateTime +
           "\"";
  return std::string();
}

std::string ExifReadingsProblem(std::span<const uint8_t> file) {
  const TExifReading tags = ReadTagList(file);
  const TExifReading date = ReadDateLookup(file);
  if (!tags.Problem.empty()) return "tag list: " + tags.Problem;
  if (!date.Problem.empty()) return "date lookup: " + date.Problem;
  if (std::string disagreement = Disagreement(tags, date); !disagreement.empty())
    return disagreement;
  const TExifReading past = ReadPastDamage(file);
  if (!past.Problem.empty()) return "reading past damage: " + past.Problem;
  // A file whose walk met no failure at all, not even in a sub-directory, is read past damage
  // exactly as it is read.
  if (tags.Outcome == "true" && tags.ErrorLines == 0 &&
      (past.Outcome != "true" || past.DateTime != tags.DateTime))
    return "reading past damage gave " + past.Outcome + " \"" + past.DateTime +
           "\" where the tag list read the whole file";
  return std::string();
}
