// The TIFF reader and the RAF reader: a TIFF or TIFF-based RAW file is its block from the first
// byte, with ORF's and RW2's own magic numbers; IFD0's XMP packet; a RAF's embedded JPEG.
#include <gtest/gtest.h>

#include "formats/Raf.h"
#include "formats/Tiff.h"
#include "tests/formats/Walked.h"
#include "tests/support/JpegBuilder.h"

namespace {

TLocated Find(const TBytes& file) {
  TMemorySource source(file);
  TLocated found;
  FindTiffExif(source, found);
  return found;
}

// DatedTiff with an XMP packet in IFD0's tag 700, placed last in the file.
TBytes TiffWithXmp(bool intel, const std::string& packet) {
  TExifBuilder b(intel);
  const int ifd0 = b.AddDirectory();
  const int exif = b.AddDirectory();
  b.AddEntry(ifd0, 0x0132, ttAscii, 20, b.Ascii("2005:06:12 14:33:01"));
  b.AddEntry(ifd0, 0x02BC, ttByte, static_cast<uint32_t>(packet.size()), BytesOf(packet));
  b.AddPointer(ifd0, 0x8769, exif);
  b.AddEntry(exif, 0x9003, ttAscii, 20, b.Ascii("2005:06:11 10:00:00"));
  return b.Tiff();
}

TEST(Tiff, EachMagicGivesTheWholeFileAsItsBlock) {
  const struct {
    const char* Name;
    bool Intel;
    uint16_t Magic;
    const char* Head;
  } rows[] = {
      {"TIFF, Intel order", true, TiffMagic, "II*"},
      {"TIFF, Motorola order", false, TiffMagic, "MM\0*"},
      {"ORF", true, OrfMagic, "IIRO"},
      {"ORF, Motorola order", false, OrfMagic, "MMOR"},
      {"ORF of some models", true, OrfSMagic, "IIRS"},
      {"RW2", true, Rw2Magic, "IIU"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::string packet = XmpPacket("<rdf:Description/>");
    const TBytes file = WithMagic(TiffWithXmp(row.Intel, packet), row.Magic);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), std::string(row.Head, 4));
    EXPECT_TRUE(IsTiffHead(file));
    const TLocated found = Find(file);
    EXPECT_EQ(found.Problem, "");
    ASSERT_EQ(found.Blocks.size(), 1u);
    EXPECT_EQ(found.Blocks[0].Start, 0);
    EXPECT_EQ(found.Blocks[0].Limit, WholeFileLimit);
    EXPECT_EQ(found.Blocks[0].Magic, row.Magic);
    const std::vector<std::string> lines = WalkedLines(file, found.Blocks[0]);
    EXPECT_EQ(lines.front(), DatedTiffLines.front());
    EXPECT_EQ(lines.back(), "walk: true");
    ASSERT_EQ(found.Xmp.size(), 1u);
    EXPECT_EQ(BytesAt(file, found.Xmp[0].Start, found.Xmp[0].Length), packet);
  }
}

TEST(Tiff, AnXmpPacketOfFourBytesIsInsideItsEntry) {
  const TBytes file = TiffWithXmp(true, "<x/>");
  const TLocated found = Find(file);
  ASSERT_EQ(found.Xmp.size(), 1u);
  EXPECT_EQ(BytesAt(file, found.Xmp[0].Start, found.Xmp[0].Length), "<x/>");
}

TEST(Tiff, DamagedHeadersAndPlacesAreProblems) {
  TExifBuilder far;
  const int ifd0 = far.AddDirectory();
  far.AddRawEntry(ifd0, 0x02BC, ttUndefined, 0x100, 0xFFFFFF00u);
  TExifBuilder huge;
  huge.AddRawEntry(huge.AddDirectory(), 0x02BC, ttByte, 0xFFFFFFFFu, 8);
  const TBytes bigTiff = {'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
  TBytes lostIfd0 = DatedTiff();
  lostIfd0[4] = 0xF0;
  TBytes cutIfd0 = DatedTiff();
  cutIfd0.resize(8 + 2 + 12);  // the entry count claims two entries
  const struct {
    const char* Name;
    TBytes File;
    const char* Problem;
    size_t Blocks;
  } rows[] = {
      {"BigTIFF", bigTiff, "BigTIFF is not read", 0},
      {"an unknown magic number", WithMagic(DatedTiff(), 44), "the TIFF header is missing", 0},
      {"mixed byte-order marks", Literal("IMU\0\x08\0\0\0"), "the TIFF header is missing", 0},
      {"a header of seven bytes", Literal("II*\0\x08\0\0"), "the TIFF header is missing", 0},
      {"an IFD0 past the end", lostIfd0, "the first TIFF directory passes the end of the file", 1},
      {"an IFD0 cut in its entries", cutIfd0, "the first TIFF directory passes the end of the file",
       1},
      {"an XMP packet past the end", far.Tiff(), "the TIFF XMP packet passes the end of the file",
       1},
      {"an XMP packet of 4 GiB", huge.Tiff(), "the TIFF XMP packet passes the end of the file", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const TLocated found = Find(row.File);
    EXPECT_EQ(found.Problem, row.Problem);
    EXPECT_EQ(found.Blocks.size(), row.Blocks);
    EXPECT_TRUE(found.Xmp.empty());
  }
}

TEST(Tiff, EveryCutOfTheHeaderIfd0OrXmpIsAProblem) {
  const std::string packet = XmpPacket("<rdf:Description/>");
  const TBytes file = TiffWithXmp(false, packet);
  const size_t xmpEnd =
      BytesAt(file, 0, static_cast<int64_t>(file.size())).find(packet) + packet.size();
  for (size_t size = 0; size < file.size(); ++size) {
    SCOPED_TRACE(size);
    const TBytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    const TLocated found = Find(cut);
    if (size < xmpEnd) {
      EXPECT_NE(found.Problem, "");
    }
    for (const TByteRange& xmp : found.Xmp)
      EXPECT_LE(xmp.Start + xmp.Length, static_cast<int64_t>(size));
    // The walk of what the cut leaves ends in one of its outcomes.
    if (!found.Blocks.empty()) WalkedLines(cut, found.Blocks[0]);
  }
}

TEST(Tiff, TheHeadIsAByteOrderMarkAndAKnownMagic) {
  EXPECT_TRUE(IsTiffHead(Literal("MM\0+")));
  EXPECT_FALSE(IsTiffHead(BytesOf("II*")));
  EXPECT_FALSE(IsTiffHead(Literal("MM*\0")));
}

// The JPEG's tag lines when the RAF reader finds it, else "problem: " and the problem.
std::vector<std::string> RafJpegLines(const TBytes& file, TByteRange& jpeg) {
  TMemorySource source(file);
  std::string problem;
  if (!FindRafJpeg(source, jpeg, problem)) return {"problem: " + problem};
  TSubSource inside(source, jpeg.Start, jpeg.Length);
  TStringList list;
  TTagListSink sink(list);
  std::vector<std::string> lines;
  try {
    lines.push_back(ReadExifData(inside, sink) ? "read: true" : "read: false");
  } catch (const Exception& e) {
    lines.push_back("error: " + e.Message());
  }
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  if (!problem.empty()) lines.push_back("problem: " + problem);
  return lines;
}

TEST(Raf, TheEmbeddedJpegIsFoundAndWalked) {
  const TBytes jpeg = ExifJpeg(DatedTiff(false));
  const TBytes file = RafFile(jpeg);
  EXPECT_TRUE(IsRafHead(file));
  TByteRange range;
  EXPECT_EQ(RafJpegLines(file, range),
            (std::vector<std::string>{"read: true", "DateTime=2005:06:12 14:33:01",
                                      "DateTimeOriginal=2005:06:11 10:00:00"}));
  EXPECT_EQ(BytesAt(file, range.Start, range.Length), std::string(jpeg.begin(), jpeg.end()));
}

TEST(Raf, DamagedJpegPlacesAreProblems) {
  const TBytes good = RafFile(ExifJpeg(DatedTiff()));
  const auto withPlace = [&](uint32_t offset, uint32_t length) {
    TBytes file = good;
    for (int i = 0; i < 4; ++i) {
      file[84 + i] = static_cast<uint8_t>(offset >> (24 - 8 * i));
      file[88 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    }
    return file;
  };
  const uint32_t jpegLength = static_cast<uint32_t>(ExifJpeg(DatedTiff()).size());
  const struct {
    const char* Name;
    TBytes File;
    const char* Problem;
  } rows[] = {
      {"an offset inside the header", withPlace(40, jpegLength), "the RAF JPEG's place is damaged"},
      {"a length of one byte", withPlace(92, 1), "the RAF JPEG's place is damaged"},
      {"an offset past the end", withPlace(0xFFFFFFF0u, jpegLength),
       "the RAF JPEG is not at its place"},
      {"an offset beside the JPEG", withPlace(93, jpegLength), "the RAF JPEG is not at its place"},
      {"a header cut before the place", TBytes(good.begin(), good.begin() + 90),
       "the RAF header is cut"},
      {"no RAF header", BytesOf("FUJIFILM</tiff:Make>"), "the RAF header is missing"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TByteRange range;
    EXPECT_EQ(RafJpegLines(row.File, range),
              std::vector<std::string>{std::string("problem: ") + row.Problem});
  }
}

TEST(Raf, AJpegThatTheFileEndsWithinIsCutToTheFile) {
  const TBytes jpeg = ExifJpeg(DatedTiff());
  const TBytes file = RafFile(jpeg);
  const TBytes cut(file.begin(), file.begin() + 92 + static_cast<std::ptrdiff_t>(jpeg.size()) - 3);
  TByteRange range;
  const std::vector<std::string> lines = RafJpegLines(cut, range);
  EXPECT_EQ(range.Start, 92);
  EXPECT_EQ(range.Length, static_cast<int64_t>(jpeg.size()) - 3);
  EXPECT_EQ(lines.back(), "problem: the RAF JPEG passes the end of the file");
}

TEST(Raf, EveryCutOfAFileEndsWithAProblemOrAFailedRead) {
  const TBytes file = RafFile(ExifJpeg(DatedTiff()));
  // A cut in the raw data after the JPEG leaves the JPEG whole.
  for (size_t size = 0; size + 16 < file.size(); ++size) {
    SCOPED_TRACE(size);
    const TBytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    TByteRange range;
    const std::vector<std::string> lines = RafJpegLines(cut, range);
    EXPECT_TRUE(lines.back().rfind("problem: ", 0) == 0);
  }
}

}  // namespace
