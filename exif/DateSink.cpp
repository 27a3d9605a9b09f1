#include "exif/DateSink.h"

namespace {

constexpr uint16_t tagDateTimeOriginal = 0x9003;
constexpr uint16_t tagDateTimeDigitized = 0x9004;

}  // namespace

std::string* TDateSink::BeginLine(uint8_t kind, uint16_t tag) {
  FOpen = 0;
  if (std::string* line = FModified.BeginLine(kind, tag)) {
    FOpen = 1;
    return line;
  }
  if (kind != ikExif) return nullptr;
  if (tag == tagDateTimeOriginal && !FTaken.Found) FOpen = 2;
  if (tag == tagDateTimeDigitized && !FDigitized.Found) FOpen = 3;
  if (FOpen == 0) return nullptr;
  // Kept apart until the line ends: a value that fails part way is no value.
  FLine.clear();
  return &FLine;
}

void TDateSink::EndLine() {
  switch (FOpen) {
    case 1:
      FModified.EndLine();
      break;
    case 2:
      FTaken = {true, std::move(FLine)};
      break;
    case 3:
      FDigitized = {true, std::move(FLine)};
      break;
    default:
      break;
  }
  FOpen = 0;
}

const std::string& TDateSink::Value(TDateTag tag) const {
  switch (tag) {
    case TDateTag::Modified:
      return FModified.DateTime();
    case TDateTag::Taken:
      return FTaken.Value;
    default:
      return FDigitized.Value;
  }
}
