// The CR3 reader: the Canon box's TIFF blocks in order with their kinds, the XMP box, every
// cut of a file, and damage.
#include <gtest/gtest.h>

#include "exif/kxExifStream.h"
#include "formats/Cr3.h"
#include "tests/exif/ReadOutcome.h"
#include "tests/support/BmffBuilder.h"

namespace {

using TLines = std::vector<std::string>;

// CMT1: IFD0 with Make; CMT2: an Exif directory alone; CMT4: a GPS directory alone.
TBytes Ifd0Tiff(bool intel) {
  TExifBuilder b(intel);
  b.AddEntry(b.AddDirectory(), 0x010F, ttAscii, 6, b.Ascii("Canon"));
  return b.Tiff();
}
TBytes ExifTiff(bool intel) {
  TExifBuilder b(intel);
  b.AddEntry(b.AddDirectory(), 0x9003, ttAscii, 20, b.Ascii("2021:05:12 12:21:21"));
  return b.Tiff();
}
TBytes GpsTiff(bool intel) {
  TExifBuilder b(intel);
  b.AddEntry(b.AddDirectory(), 0x0001, ttAscii, 2, b.Ascii("N"));
  return b.Tiff();
}

TLocated Find(const TBytes& file) {
  TMemorySource source(file);
  TLocated located;
  FindCr3Exif(source, located);
  return located;
}

TLines WalkedLines(const TBytes& file, const TLocated& located) {
  TMemorySource source(file);
  TStringList list;
  TTagListSink sink(list);
  for (const TTiffBlock& block : located.Blocks) {
    try {
      WalkTiffBlock(source, block, sink);
    } catch (const Exception&) {
    }
  }
  return Lines(list);
}

TEST(Cr3Sniff, TakesTheCanonBrandOnly) {
  EXPECT_TRUE(IsCr3Head(FileTypeBox("crx ", {"crx ", "isom"})));
  EXPECT_FALSE(IsCr3Head(FileTypeBox("isom", {"crx "})));
  EXPECT_FALSE(IsCr3Head(FileTypeBox("heic", {})));
  EXPECT_FALSE(IsCr3Head(Box("moov", {})));
}

TEST(Cr3Reader, FindsTheMetadataBoxesInOrderWithTheirKindsAndTheXmp) {
  for (const bool intel : {true, false}) {
    SCOPED_TRACE(intel ? "II" : "MM");
    const std::string xmp = "<x:xmpmeta/>";
    const TBytes file = Cr3File(Ifd0Tiff(intel), ExifTiff(intel), GpsTiff(intel), xmp);
    const TLocated located = Find(file);
    EXPECT_EQ(located.Problem, "");
    ASSERT_EQ(located.Blocks.size(), 3u);
    const uint8_t kinds[] = {ikMain, ikExif, ikGps};
    const TBytes tiffs[] = {Ifd0Tiff(intel), ExifTiff(intel), GpsTiff(intel)};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(located.Blocks[i].FirstKind, kinds[i]);
      EXPECT_EQ(located.Blocks[i].Limit, tiffs[i].size());
      EXPECT_TRUE(
          std::equal(tiffs[i].begin(), tiffs[i].end(), file.begin() + located.Blocks[i].Start));
    }
    EXPECT_EQ(WalkedLines(file, located),
              (TLines{"Make=Canon", "DateTimeOriginal=2021:05:12 12:21:21", "GPSLatitudeRef=N"}));
    ASSERT_EQ(located.Xmp.size(), 1u);
    EXPECT_EQ(std::string(file.begin() + located.Xmp[0].Start,
                          file.begin() + located.Xmp[0].Start + located.Xmp[0].Length),
              xmp);
  }
}

TEST(Cr3Reader, ABlockReachesNoFurtherThanItsBox) {
  // An Exif directory whose value lies past the CMT2 box, in the bytes of the next box.
  TExifBuilder b;
  b.AddRawEntry(b.AddDirectory(), 0x9003, ttAscii, 20, 40);
  const TBytes file = Cr3File({}, b.Tiff(), GpsTiff(true));
  const TLocated located = Find(file);
  ASSERT_EQ(located.Blocks.size(), 2u);
  EXPECT_EQ(WalkedLines(file, located), TLines{"GPSLatitudeRef=N"});
}

TEST(Cr3Reader, EveryCutOfAFileEndsInAProblemOrFindsNothing) {
  const TBytes file = Cr3File(Ifd0Tiff(true), ExifTiff(true), GpsTiff(true), "<x:xmpmeta/>");
  const std::vector<size_t> boxEnds = TopLevelBoxEnds(file);
  for (size_t size = 0; size < file.size(); ++size) {
    // A cut where a top-level box ends leaves a whole file of fewer boxes.
    if (std::find(boxEnds.begin(), boxEnds.end(), size) != boxEnds.end()) continue;
    SCOPED_TRACE(size);
    const TBytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    const TLocated located = Find(cut);
    EXPECT_TRUE(!located.Problem.empty() || (located.Blocks.empty() && located.Xmp.empty()));
    WalkedLines(cut, located);
  }
}

TEST(Cr3Reader, DamageAndMissingBoxesEndInTheirProblem) {
  const TBytes ftyp = FileTypeBox("crx ", {"crx ", "isom"});
  const TBytes canon = Box("CMT1", Ifd0Tiff(true)) + Box("CMT2", ExifTiff(true));
  struct TRow {
    const char* Name;
    TBytes File;
    size_t Blocks;
    const char* Problem;
  } rows[] = {
      {"no CMT4", ftyp + Box("moov", UuidBox(CanonBoxUuid, canon)), 2, ""},
      {"a CMT box too small for a TIFF header",
       ftyp + Box("moov", UuidBox(CanonBoxUuid, canon + Box("CMT4", TBytes(7, 0)))), 2, ""},
      {"no Canon box", ftyp + Box("moov", MovieHeader(0, 0, 0)), 0,
       "the CR3 file has no Canon metadata box"},
      {"no movie box", ftyp + Box("mdat", TBytes(8, 0)), 0, "the CR3 file has no movie box"},
      {"damage in the Canon box after CMT2",
       ftyp + Box("moov", UuidBox(CanonBoxUuid, canon + Be32(2) + BytesOf("CMT4"))), 2,
       "the CR3 Canon box is damaged: a box is smaller than its header"},
      {"damage in the movie box before the Canon box",
       ftyp + Box("moov", Be32(3) + BytesOf("free") + UuidBox(CanonBoxUuid, canon)), 0,
       "the CR3 movie box is damaged: a box is smaller than its header"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const TLocated located = Find(row.File);
    EXPECT_EQ(located.Problem, row.Problem);
    EXPECT_EQ(located.Blocks.size(), row.Blocks);
  }

  // A file cut inside a later box of the Canon box: the metadata before it is whole.
  const TBytes whole =
      ftyp + Box("moov", UuidBox(CanonBoxUuid, canon + Box("THMB", TBytes(50, 0))));
  const TBytes cut(whole.begin(), whole.end() - 20);
  const TLocated located = Find(cut);
  EXPECT_EQ(located.Blocks.size(), 2u);
  EXPECT_EQ(located.Problem, "the CR3 Canon box is damaged: the file ends inside a box");
  // Cut inside CMT2: its block is kept for what it still gives, and the cut is named.
  const TBytes inCmt2(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(ftyp.size()) + 8 +
                                         24 + 8 + Ifd0Tiff(true).size() + 8 + 12);
  const TLocated cutMetadata = Find(inCmt2);
  EXPECT_EQ(cutMetadata.Blocks.size(), 2u);
  EXPECT_EQ(cutMetadata.Problem, "the CR3 Canon box is damaged: the file ends inside a box");
}

}  // namespace
