#include "tests/support/ExifAgreement.h"

#include <exception>

#include "exif/kxExifStream.h"
#include "platform/Exception.h"
#include "platform/StringList.h"

namespace {

// The errors that may leave the reader: a file it cannot open, a file that ends before the
// first directory. The walk's own errors stay inside it.
bool IsReaderError(const std::string& message, const std::string& path) {
  return message == "Out of bounds" || message == "Cannot open file " + path;
}

// Runs read, which returns the reader's result, and records how it ended.
template <typename Read>
void Run(const std::string& path, TExifReading& reading, Read read) {
  try {
    reading.Outcome = read() ? "true" : "false";
  } catch (const Exception& e) {
    reading.Outcome = "error: " + e.Message();
    if (!IsReaderError(e.Message(), path))
      reading.Problem = "an error the reader does not raise left it: " + e.Message();
  } catch (const std::exception& e) {
    reading.Outcome = "foreign error";
    reading.Problem = std::string("an error that is not the reader's own left it: ") + e.what();
  }
}

}  // namespace

TExifReading ReadTagList(const std::string& path) {
  TExifReading reading;
  TStringList list;
  Run(path, reading, [&] { return ReadExifData(path, list); });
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
  return reading;
}

TExifReading ReadDateLookup(const std::string& path) {
  TExifReading reading;
  TDateTimeSink sink;
  Run(path, reading, [&] { return ReadExifData(path, sink); });
  reading.DateTime = sink.DateTime();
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

std::string ExifReadingsProblem(const std::string& path) {
  const TExifReading tags = ReadTagList(path);
  const TExifReading date = ReadDateLookup(path);
  if (!tags.Problem.empty()) return "tag list: " + tags.Problem;
  if (!date.Problem.empty()) return "date lookup: " + date.Problem;
  return Disagreement(tags, date);
}
