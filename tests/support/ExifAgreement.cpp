#include "tests/support/ExifAgreement.h"

#include <exception>

#include "exif/DateSink.h"
#include "exif/TagNames.h"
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

// Makes each line as the full tag list does (GetTagName, "=", the value text) and checks it as
// it ends: the lines themselves are not kept, but for the DateTime value a lookup in the list
// would find, the first line whose name is "DateTime", letter case ignored.
class TCheckedLines final : public TTagSink {
 public:
  explicit TCheckedLines(TExifReading& reading) : FReading(reading) {}
  std::string* BeginLine(uint8_t kind, uint16_t tag) override {
    FLine.clear();
    AppendTagName(FLine, kind, tag);
    FLine.push_back('=');
    return &FLine;
  }
  void EndLine() override {
    const size_t equals = FLine.find('=');
    if (FReading.Problem.empty() && equals == 0)
      FReading.Problem = "line " + std::to_string(FLines) + " has no name and \"=\"";
    for (const char c : FLine) {
      if (static_cast<unsigned char>(c) < 32 && FReading.Problem.empty())
        FReading.Problem = "line " + std::to_string(FLines) + " holds a byte below 32";
    }
    if (!FDateTimeFound &&
        SameTextIgnoringCase(std::string_view(FLine).substr(0, equals), "DateTime")) {
      FDateTimeFound = true;
      FReading.DateTime = FLine.substr(equals + 1);
    }
    if (FLine.size() >= 10 && FLine.compare(FLine.size() - 10, 10, "=[ ERROR ]") == 0)
      ++FReading.ErrorLines;
    ++FLines;
  }

 private:
  TExifReading& FReading;
  std::string FLine;
  size_t FLines = 0;
  bool FDateTimeFound = false;
};

TExifReading ReadTagList(std::span<const uint8_t> file) {
  TExifReading reading;
  TMemorySource source(file);
  TCheckedLines sink(reading);
  Run(reading, [&] { return ReadExifData(source, sink); });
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

std::string ExifReadingsProblem(std::span<const uint8_t> file, bool withPastDamage) {
  const TExifReading tags = ReadTagList(file);
  const TExifReading date = ReadDateLookup(file);
  if (!tags.Problem.empty()) return "tag list: " + tags.Problem;
  if (!date.Problem.empty()) return "date lookup: " + date.Problem;
  if (std::string disagreement = Disagreement(tags, date); !disagreement.empty())
    return disagreement;
  if (!withPastDamage) return std::string();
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
