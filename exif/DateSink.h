// The three dates a photo may carry, kept from one walk of its directories: DateTime as the
// window's date name takes it, DateTimeOriginal and DateTimeDigitized of the Exif directory.
#pragma once

#include <cstdint>
#include <string>

#include "exif/Moment.h"
#include "exif/kxExifStream.h"

class TDateSink final : public TTagSink {
 public:
  std::string* BeginLine(uint8_t kind, uint16_t tag) override;
  void EndLine() override;

  // The value of the tag's first line, as the walk found it; empty when there is none.
  const std::string& Value(TDateTag tag) const;

 private:
  struct TExifDate {
    bool Found = false;
    std::string Value;
  };
  // DateTime goes through the window's own sink, so both find the same line.
  TDateTimeSink FModified;
  TExifDate FTaken, FDigitized;
  // Who receives the line begun last: 0 none, 1 DateTime, 2 taken, 3 digitized.
  int FOpen = 0;
  std::string FLine;
};
