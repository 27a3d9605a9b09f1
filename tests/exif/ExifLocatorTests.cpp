// Finding the Exif segment: the marker walk, the APP1 header, the TIFF header and the range test.
#include <gtest/gtest.h>

#include "tests/exif/ReadOutcome.h"

namespace {

// An empty IFD0 at offset 8: the TIFF header is accepted when the walk gets there.
const TBytes IntelTiff = BytesOf("II") + TBytes{0x2A, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const TBytes MotorolaTiff = BytesOf("MM") + TBytes{0, 0x2A, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0};
const TBytes Soi{0xFF, 0xD8};
const TBytes App1Head = TBytes{0xFF, 0xE1, 0x00, 0x20} + BytesOf("Exif") + TBytes{0, 0};

TEST(ExifLocator, OutcomeOfEveryKindOfHeader) {
  const TBytes jfif = TBytes{0xFF, 0xE0, 0x00, 0x10} + TBytes(14, 0x4A);
  const TBytes xmp = TBytes{0xFF, 0xE1, 0x00, 0x0A} + BytesOf("http:/x");
  const struct {
    const char* name;
    TBytes file;
    const char* outcome;
  } rows[] = {
      {"smallest accepted header, Intel", Soi + App1Head + IntelTiff, "true"},
      {"big-endian header", Soi + App1Head + MotorolaTiff, "true"},
      {"JFIF segment skipped first", Soi + jfif + App1Head + IntelTiff, "true"},
      {"empty file", {}, "false"},
      {"one byte", {0xFF}, "error: Out of bounds"},
      {"only the start-of-image marker", Soi, "error: Out of bounds"},
      {"not FF D8", TBytes{0xFF, 0xD9, 0xFF, 0xE1}, "false"},
      {"no FF where a marker should begin", Soi + TBytes{0x00, 0xE1}, "false"},
      {"end of image before any APP1", Soi + TBytes{0xFF, 0xD9}, "false"},
      {"XMP APP1 before the Exif APP1", Soi + xmp + App1Head + IntelTiff, "false"},
      {"lower-case identifier",
       Soi + TBytes{0xFF, 0xE1, 0, 0x20} + BytesOf("exif") + TBytes{0, 0} + IntelTiff, "false"},
      {"bytes after Exif not zero",
       Soi + TBytes{0xFF, 0xE1, 0, 0x20} + BytesOf("Exif") + TBytes{0, 1} + IntelTiff, "false"},
      {"unknown byte-order mark", Soi + App1Head + BytesOf("IM") + TBytes{0x2A, 0, 8, 0, 0, 0},
       "false"},
      {"42 written in the other byte order",
       Soi + App1Head + BytesOf("II") + TBytes{0, 0x2A, 8, 0, 0, 0}, "false"},
      {"segment length pointing past the end", Soi + TBytes{0xFF, 0xE0, 0x40, 0x00, 1, 2},
       "error: Out of bounds"},
      {"file ends inside the TIFF header", Soi + App1Head + BytesOf("II") + TBytes{0x2A, 0, 8},
       "error: Out of bounds"},
      {"file ends inside the APP1 header", Soi + TBytes{0xFF, 0xE1, 0, 0x20} + BytesOf("Ex"),
       "error: Out of bounds"},
      {"IFD0 beyond the end of the file",
       Soi + App1Head + BytesOf("II") + TBytes{0x2A, 0, 0, 1, 0, 0}, "false"},
      // ExifBase (12) + 0xFFFFFFF4 wraps to 0: the start of the file, read as IFD0, fails.
      {"IFD0 offset whose 32-bit sum with ExifBase wraps",
       Soi + App1Head + BytesOf("II") + TBytes{0x2A, 0, 0xF4, 0xFF, 0xFF, 0xFF}, "false"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ReadOutcome(row.file), row.outcome);
  }
}

TEST(ExifLocator, SegmentLengthsBelowTwoSkipNearlyWholeWindows) {
  // Length 0 skips 65534 bytes after the length field, length 1 skips 65535.
  for (const uint16_t length : {0, 1}) {
    SCOPED_TRACE(length);
    const size_t skip = length == 0 ? 65534 : 65535;
    const TBytes file =
        Soi + TBytes{0xFF, 0xE0} + Be16(length) + TBytes(skip, 0) + App1Head + IntelTiff;
    EXPECT_EQ(ReadOutcome(file), "true");
    EXPECT_EQ(ReadOutcome(Soi + TBytes{0xFF, 0xE0} + Be16(length) + TBytes(skip - 1, 0) + App1Head +
                          IntelTiff),
              "false");
  }
}

TEST(ExifLocator, OffsetsCountFromTheTiffHeaderAfterAJfifSegment) {
  // With a 16-byte JFIF segment first, the TIFF header sits at 30: an IFD0 offset of 8 must be
  // read at 38, where the DateTime directory is.
  TExifBuilder b(false);
  const int ifd0 = b.AddDirectory();
  b.AddEntry(ifd0, 0x0132, ttAscii, 20, b.Ascii("2005:06:12 14:33:01"));
  TStringList list;
  EXPECT_EQ(ReadOutcome(b.Jpeg(true), list), "true");
  EXPECT_EQ(Lines(list), std::vector<std::string>{"DateTime=2005:06:12 14:33:01"});
}

TEST(ExifLocator, RangeTestRefusesMovesMoreThan65535BytesPastTheTiffHeader) {
  const TBytes file(100, 0);
  TMemorySource source(file);
  TkxExifStream s(source);
  s.SetPosition(1 << 30);  // no test before a block is begun
  EXPECT_EQ(s.Position(), 1 << 30);
  s.SetPosition(30);
  s.BeginBlock(TTiffBlock{});  // the JPEG block: a 65535-byte window past the header at 30
  s.SetPosition(30 + 65535);
  EXPECT_EQ(s.Position(), 30 + 65535);
  s.SetPosition(-7);  // negative positions pass; the read fails instead
  try {
    s.SetPosition(30 + 65536);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Exif section out of bounds");
  }
  EXPECT_EQ(s.Position(), -7);
}

TEST(ExifLocator, EveryTruncationOfACameraFileEndsCleanly) {
  const TBytes full = CameraJpeg("2005:06:12 14:33:01");
  ASSERT_EQ(ReadOutcome(full), "true");
  for (size_t size = 0; size < full.size(); ++size) {
    SCOPED_TRACE(size);
    const std::string outcome = ReadOutcome(TBytes(full.begin(), full.begin() + size));
    EXPECT_TRUE(outcome == "true" || outcome == "false" || outcome == "error: Out of bounds")
        << outcome;
  }
}

}  // namespace
