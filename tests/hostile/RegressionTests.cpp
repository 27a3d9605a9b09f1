// Hostile inputs that once broke the reader, kept as small fixtures named after what they broke.
// Their time is measured by zorvane_hostile; what can be asserted without a clock is asserted here.
#include <gtest/gtest.h>

#include "exif/kxExifStream.h"
#include "platform/Exception.h"
#include "tests/hostile/HeapMeter.h"
#include "tests/support/TempDir.h"

namespace {

TEST(HostileRegressions, TagListOfEntriesThatAllShowTheSameMiBOfA3MiBFileStaysUnder32MiB) {
  // Sixteen BYTE entries, each showing the same 1 MiB of values that run from inside the Exif
  // window on. Each value text takes 4 bytes per value ("200,"), so a walk that lets every
  // entry through (its work limit was once 2 MiB and 8 times the file) builds 64 MiB of lines.
  constexpr uint32_t ValueBytes = 1 << 20;
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  const uint32_t dataAt = b.DirectoryOffset(1) + 16 * 12;  // after IFD0 with its 16 entries
  for (uint16_t i = 0; i < 16; ++i) b.AddRawEntry(ifd0, 0x0100 + i, ttByte, ValueBytes, dataAt);
  ASSERT_EQ(b.AddData(TBytes(3 * ValueBytes, 200)), dataAt);
  TTempDir dir;
  const std::string path = dir.Write("photo.jpg", ExifJpeg(b.Tiff()));

  TStringList list;
  try {
    ReadExifData(path, list);
  } catch (const Exception&) {
  }

  size_t total = 0;
  for (int i = 0; i < list.Count(); ++i) total += list[i].size();
  EXPECT_LT(total, size_t{32} << 20) << list.Count() << " lines";
}

// Declines every line, as the date lookup declines all but one.
class TDecliningSink final : public TTagSink {
 public:
  std::string* BeginLine(uint8_t, uint16_t) override {
    ++Lines;
    return nullptr;
  }
  void EndLine() override {}
  int Lines = 0;
};

TEST(HostileRegressions, DateLookupOfACameraPhotoAllocatesNothing) {
  // Once the reader made a heap block per photo for its file block, its stream and each
  // directory on the walk's path; a rename run of 100,000 photos made them all.
  TTempDir dir;
  for (const bool intel : {true, false}) {
    SCOPED_TRACE(intel);
    const std::string path =
        dir.Write(intel ? "intel.jpg" : "motorola.jpg", CameraJpeg("2001:02:03 04:05:06", intel));
    TDecliningSink sink;
    const std::size_t before = HeapMeter::Allocations();
    EXPECT_TRUE(ReadExifData(path, sink));
#ifdef _WIN32
    // The Windows edge turns the path into an absolute UTF-16 path with the long-path prefix:
    // the wide text, the full path and the prefixed path. The reader itself adds nothing.
    EXPECT_LE(HeapMeter::Allocations() - before, 3u);
#else
    EXPECT_EQ(HeapMeter::Allocations(), before);
#endif
    EXPECT_GT(sink.Lines, 10);
  }
}

}  // namespace
