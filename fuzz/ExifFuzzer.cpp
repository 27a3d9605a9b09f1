// fuzz_exif: ReadExifData on a file holding the fuzzer's bytes, read both ways the program
// reads photos: into the full tag list and through the rename run's date lookup. A finding is an
// error that is not the reader's own, a tag line without a name and "=" or with a byte below 32,
// or the two readings disagreeing about the outcome or the DateTime.
#include <cstdint>
#include <string>

#include "exif/kxExifStream.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Exception.h"

namespace {

const std::string& InputPath() {
  static const std::string path = ScratchFolder() + "input.jpg";
  return path;
}

// The errors that may leave the reader: a file it cannot open, a file that ends before the
// first directory. The range test's error stays inside the walk.
bool IsReaderError(const std::string& message) {
  return message == "Out of bounds" || message == "Cannot open file " + InputPath();
}

template <typename Read>
std::string Outcome(Read read) {
  try {
    return read() ? "true" : "false";
  } catch (const Exception& e) {
    if (!IsReaderError(e.Message())) Finding("an error the reader does not raise", e.Message());
    return "error: " + e.Message();
  }
}

void CheckLines(const TStringList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    const std::string& line = list[i];
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0)
      Finding("a tag line without a name and \"=\"", Printable(line));
    for (const char c : line) {
      if (static_cast<unsigned char>(c) < 32)
        Finding("a tag line with a control character", Printable(line));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteBytes(InputPath(), data, size);

  TStringList list;
  const std::string tags = Outcome([&] { return ReadExifData(InputPath(), list); });
  CheckLines(list);

  TDateTimeSink dateTime;
  const std::string date = Outcome([&] { return ReadExifData(InputPath(), dateTime); });
  if (tags != date)
    Finding("the tag list and the date lookup end differently", tags + " / " + date);
  if (tags == "true" && list.Values("DateTime") != dateTime.DateTime())
    Finding("the date lookup finds another DateTime than the tag list",
            Printable(list.Values("DateTime")) + " / " + Printable(dateTime.DateTime()));
  return 0;
}
