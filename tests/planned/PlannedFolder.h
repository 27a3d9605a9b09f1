// Photos for the planned-run tests: each one's bytes are its own, so a test can tell that every
// photo still holds its bytes after any run and undo.
#pragma once

#include <string>

#include "rename/PlannedRun.h"
#include "tests/support/JpegBuilder.h"

// A photo with DateTime modified (none when empty) and, when taken is not empty, an Exif
// directory with DateTimeOriginal taken. mark makes the bytes unique.
inline TBytes Photo(const std::string& modified, const std::string& taken,
                    const std::string& mark) {
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  b.AddEntry(ifd0, 0x010F, ttAscii, static_cast<uint32_t>(mark.size() + 1), b.Ascii(mark));
  if (!modified.empty())
    b.AddEntry(ifd0, 0x0132, ttAscii, static_cast<uint32_t>(modified.size() + 1),
               b.Ascii(modified));
  if (!taken.empty()) {
    const int exif = b.AddDirectory();
    b.AddPointer(ifd0, 0x8769, exif);
    b.AddEntry(exif, 0x9003, ttAscii, static_cast<uint32_t>(taken.size() + 1), b.Ascii(taken));
  }
  return b.Jpeg();
}

// Says nothing; the tests look at the result and the folder.
class TQuietRunObserver final : public TRunObserver {
 public:
  void Renamed(const TPlanStep&) override {}
  void RenameFailed(const TPlanStep&, const std::string& reason) override {
    Failures.push_back(reason);
  }
  void TakenBack(const TPlanStep&, bool, const std::string&) override { ++TakenBackCount; }
  void Progress(size_t, size_t) override {}
  std::vector<std::string> Failures;
  int TakenBackCount = 0;
};
