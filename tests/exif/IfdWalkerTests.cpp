// The directory walk: value texts by field type, where values are read from, pointer tags and
// their error lines, chains, the walk order, and inputs crafted to loop or to exhaust memory.
#include <gtest/gtest.h>

#include "tests/exif/ReadOutcome.h"
#include "tests/support/ExifAgreement.h"

namespace {

using TLines = std::vector<std::string>;

struct TWalk {
  std::string Outcome;
  TLines Lines;
};

TWalk Walk(const TExifBuilder& b) {
  TStringList list;
  TWalk walk;
  walk.Outcome = ReadOutcome(ExifJpeg(b.Tiff()), list);
  walk.Lines = Lines(list);
  return walk;
}

// IFD0 holding one entry, in either byte order.
TWalk WalkOne(bool intel, uint16_t type, uint32_t count, const TBytes& values) {
  TExifBuilder b(intel);
  b.AddEntry(b.AddDirectory(), 0x0100, type, count, values);
  return Walk(b);
}

TEST(IfdWalker, ValueTextOfEachFieldType) {
  for (const bool intel : {true, false}) {
    TExifBuilder e(intel);  // encoder in the file's byte order
    const struct {
      const char* name;
      uint16_t type;
      uint32_t count;
      TBytes values;
      const char* text;
    } rows[] = {
        {"bytes", ttByte, 3, {0, 7, 255}, "0,7,255"},
        {"ascii with closing NUL", ttAscii, 20, e.Ascii("2005:06:12 14:33:01"),
         "2005:06:12 14:33:01"},
        {"ascii drops control bytes only",
         ttAscii,
         8,
         {'A', 'B', 9, 'C', 0, 'D', 0xE9, 127},
         "ABCD\xE9\x7F"},
        {"shorts", ttShort, 3, e.Shorts({8, 65535, 0}), "8,65535,0"},
        {"one short", ttShort, 1, e.Shorts({1}), "1"},
        {"longs", ttLong, 2, e.Longs({0xFFFFFFFF, 0}), "4294967295,0"},
        {"rational", ttRational, 1, e.Rationals({{72, 1}}), "72/1"},
        {"rationals", ttRational, 2, e.Rationals({{0xFFFFFFFF, 3}, {0, 0}}), "4294967295/3,0/0"},
        {"undefined as upper-case hex",
         ttUndefined,
         6,
         {0x30, 0x32, 0x32, 0x30, 0xAB, 0x05},
         "30 32 32 30 AB 05"},
        {"slongs", ttSLong, 2, e.Longs({0xFFFFFFFF, 0x80000000}), "-1,-2147483648"},
        {"srational", ttSRational, 1, e.Rationals({{0xFFFFFFFF, 3}}), "-1/3"},
        {"count 0 leaves the text empty", ttShort, 0, {}, ""},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (intel ? " (II)" : " (MM)"));
      const TWalk walk = WalkOne(intel, row.type, row.count, row.values);
      EXPECT_EQ(walk.Outcome, "true");
      EXPECT_EQ(walk.Lines, TLines{std::string("ImageWidth=") + row.text});
    }
  }
}

TEST(IfdWalker, LongsWithCountZeroOrOneShowTheValueFieldItself) {
  const struct {
    uint16_t type;
    uint32_t count;
    const char* text;
  } rows[] = {
      {ttLong, 1, "4294967295"}, {ttSLong, 1, "-1"}, {ttLong, 0, "4294967295"}, {ttSLong, 0, "-1"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TExifBuilder b;
    b.AddRawEntry(b.AddDirectory(), 0x0100, row.type, row.count, 0xFFFFFFFF);
    EXPECT_EQ(Walk(b).Lines, TLines{std::string("ImageWidth=") + row.text});
  }
}

TEST(IfdWalker, ValuesThatFitAreReadFromTheEntryAndOthersFromTheirOffset) {
  // The value field holds "AAAA"; the offset it would name, 0x41414141, lies far outside the
  // file. So a line that shows "AAAA" was read from the entry, and the walk fails when the
  // same field is taken as an offset.
  const uint32_t aaaa = 0x41414141;
  const struct {
    uint16_t type;
    uint32_t count;
    const char* outcome;
    const char* line;
  } rows[] = {
      {ttAscii, 4, "true", "ImageWidth=AAAA"},
      {ttAscii, 5, "false", nullptr},
      {ttByte, 4, "true", "ImageWidth=65,65,65,65"},
      {ttByte, 5, "false", nullptr},
      {ttUndefined, 4, "true", "ImageWidth=41 41 41 41"},
      {ttUndefined, 5, "false", nullptr},
      {ttShort, 2, "true", "ImageWidth=16705,16705"},
      {ttShort, 3, "false", nullptr},
      {ttRational, 1, "false", nullptr},  // never read from the entry
      {ttSRational, 1, "false", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << "type " << row.type << " count " << row.count);
    TExifBuilder b;
    b.AddRawEntry(b.AddDirectory(), 0x0100, row.type, row.count, aaaa);
    const TWalk walk = Walk(b);
    EXPECT_EQ(walk.Outcome, row.outcome);
    EXPECT_EQ(walk.Lines, row.line ? TLines{row.line} : TLines{});
  }
}

TEST(IfdWalker, CountsFrom0x80000000ReadNothingButStillMoveTheReader) {
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  b.AddRawEntry(ifd0, 0x0100, ttByte, 0x80000000, 0);
  b.AddRawEntry(ifd0, 0x0101, ttAscii, 0xFFFFFFFF, 0);
  b.AddRawEntry(ifd0, 0x0102, ttRational, 0xFFFFFFFF, 0);
  EXPECT_EQ(Walk(b).Lines, (TLines{"ImageWidth=", "ImageLength=", "BitsPerSample="}));

  TExifBuilder moved;  // the move itself is range-tested
  moved.AddRawEntry(moved.AddDirectory(), 0x0100, ttRational, 0x80000000, 0x10000);
  EXPECT_EQ(Walk(moved).Outcome, "false");
}

TEST(IfdWalker, RationalWithCountZeroIsStillMovedToAndRangeTested) {
  TExifBuilder b;
  b.AddRawEntry(b.AddDirectory(), 0x0100, ttRational, 0, 0x10000);
  const TWalk walk = Walk(b);
  EXPECT_EQ(walk.Outcome, "false");
  EXPECT_TRUE(walk.Lines.empty());
}

TEST(IfdWalker, ValueOffsetWhose32BitSumWithExifBaseWrapsIsReadFromTheStartOfTheFile) {
  // ExifBase is 12 in these files; 12 + 0xFFFFFFF4 wraps to 0, the start-of-image marker.
  TExifBuilder b;
  b.AddRawEntry(b.AddDirectory(), 0x0100, ttByte, 5, 0xFFFFFFF4);
  const TWalk walk = Walk(b);
  EXPECT_EQ(walk.Outcome, "true");
  EXPECT_EQ(walk.Lines, TLines{"ImageWidth=255,216,255,225,0"});  // FF D8, then FF E1 00
}

TEST(IfdWalker, ValueRunningPastTheEndOfTheFileFailsItsDirectory) {
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  b.AddEntry(ifd0, 0x0112, ttShort, 1, b.Shorts({1}));
  b.AddRawEntry(ifd0, 0x010F, ttAscii, 0x7FFFFFFF, 8);  // a huge count on a tiny file
  const TWalk walk = Walk(b);
  EXPECT_EQ(walk.Outcome, "false");
  EXPECT_EQ(walk.Lines, TLines{"Orientation=1"});
}

TEST(IfdWalker, CameraFileGivesItsLinesInDepthFirstOrder) {
  TExifBuilder b(false);
  const int ifd0 = b.AddDirectory();
  const int exif = b.AddDirectory();
  const int interop = b.AddDirectory();
  const int next = b.AddDirectory();
  b.AddEntry(ifd0, 0x0112, ttShort, 1, b.Shorts({1}));
  b.AddEntry(ifd0, 0x011A, ttRational, 1, b.Rationals({{72, 1}}));
  b.AddPointer(ifd0, 0x8769, exif);
  b.AddEntry(ifd0, 0x0132, ttAscii, 20, b.Ascii("2005:06:12 14:33:01"));
  b.AddEntry(exif, 0x829A, ttRational, 1, b.Rationals({{1, 60}}));
  b.AddEntry(exif, 0x9000, ttUndefined, 4, BytesOf("0220"));
  b.AddPointer(exif, 0xA005, interop);
  b.AddEntry(exif, 0x9204, ttSRational, 1, b.Rationals({{0xFFFFFFFF, 3}}));
  b.AddEntry(interop, 0x0001, ttAscii, 4, b.Ascii("R98"));
  b.AddEntry(next, 0x0103, ttShort, 1, b.Shorts({6}));
  b.SetNext(ifd0, next);
  const TWalk walk = Walk(b);
  EXPECT_EQ(walk.Outcome, "true");
  EXPECT_EQ(walk.Lines,
            (TLines{"Orientation=1", "XResolution=72/1", "ExposureTime=1/60",
                    "ExifVersion=30 32 32 30", "InteroperabilityIndex=R98",
                    "ExposureBiasValue=-1/3", "DateTime=2005:06:12 14:33:01", "Compression=6"}));
}

TEST(IfdWalker, UnhandledTypeFailsOnlyTheDirectoryThatHoldsIt) {
  TExifBuilder inIfd0;
  const int a = inIfd0.AddDirectory();
  inIfd0.AddEntry(a, 0x0112, ttShort, 1, inIfd0.Shorts({1}));
  inIfd0.AddRawEntry(a, 0x0100, ttFloat, 1, 0);
  inIfd0.AddEntry(a, 0x0101, ttShort, 1, inIfd0.Shorts({2}));
  EXPECT_EQ(Walk(inIfd0).Outcome, "false");
  EXPECT_EQ(Walk(inIfd0).Lines, TLines{"Orientation=1"});

  TExifBuilder inExif;
  const int ifd0 = inExif.AddDirectory();
  const int exif = inExif.AddDirectory();
  inExif.AddPointer(ifd0, 0x8769, exif);
  inExif.AddEntry(ifd0, 0x0112, ttShort, 1, inExif.Shorts({1}));
  inExif.AddEntry(exif, 0x829A, ttRational, 1, inExif.Rationals({{1, 60}}));
  inExif.AddRawEntry(exif, 0x829D, ttFloat, 1, 0);
  const TWalk walk = Walk(inExif);
  EXPECT_EQ(walk.Outcome, "true");
  EXPECT_EQ(walk.Lines, (TLines{"ExposureTime=1/60", "Exif IFD=[ ERROR ]", "Orientation=1"}));
}

TEST(IfdWalker, FailingSubDirectoriesGiveTheirPointerAnErrorLineNamedByTheHoldingKind) {
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  const int exif = b.AddDirectory();
  const int gps = b.AddDirectory();
  b.AddPointer(ifd0, 0x8769, exif);
  b.AddRawEntry(ifd0, 0x8825, ttLong, 1, 0x10000);  // fails the range test
  b.AddRawEntry(exif, 0xA005, ttLong, 1, 0x7000);   // beyond the end of the file
  b.AddPointer(exif, 0x8825, gps);
  b.AddRawEntry(gps, 0x8769, ttLong, 1, 0x7000);  // a pointer inside GPS is followed too
  const TWalk walk = Walk(b);
  EXPECT_EQ(walk.Outcome, "true");
  EXPECT_EQ(walk.Lines, (TLines{"Interoperability IFD Pointer=[ ERROR ]", "Tag 8769=[ ERROR ]",
                                "GPS Info Pointer=[ ERROR ]"}));
}

TEST(IfdWalker, PointerOfUnhandledTypeFailsBeforeItsDirectoryIsVisited) {
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  const int exif = b.AddDirectory();
  b.AddPointer(ifd0, 0x8769, exif, 13);
  b.AddEntry(exif, 0x0112, ttShort, 1, b.Shorts({1}));
  const TWalk walk = Walk(b);
  EXPECT_EQ(walk.Outcome, "false");
  EXPECT_TRUE(walk.Lines.empty());
}

TEST(IfdWalker, ShortPointerUsesTheWholeValueField) {
  for (const bool intel : {true, false}) {
    TExifBuilder b(intel);
    const int ifd0 = b.AddDirectory();
    const int exif = b.AddDirectory();
    b.AddPointer(ifd0, 0x8769, exif, ttShort);
    b.AddEntry(exif, 0x0112, ttShort, 1, b.Shorts({3}));
    EXPECT_EQ(Walk(b).Lines, TLines{"Orientation=3"});
  }
}

TEST(IfdWalker, SubDirectoryReachedTwiceIsWalkedTwice) {
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  const int exif = b.AddDirectory();
  b.AddPointer(ifd0, 0x8769, exif);
  b.AddPointer(ifd0, 0x8769, exif);
  b.AddEntry(exif, 0x0112, ttShort, 1, b.Shorts({1}));
  EXPECT_EQ(Walk(b).Lines, (TLines{"Orientation=1", "Orientation=1"}));
}

TEST(IfdWalker, ChainedExifDirectoryKeepsTheExifKind) {
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  const int exif = b.AddDirectory();
  const int exif2 = b.AddDirectory();
  b.AddPointer(ifd0, 0x8769, exif);
  b.AddEntry(exif, 0x829A, ttRational, 1, b.Rationals({{1, 60}}));
  b.SetNext(exif, exif2);
  b.AddEntry(exif2, 0x0132, ttAscii, 2, b.Ascii("x"));
  EXPECT_EQ(Walk(b).Lines, (TLines{"ExposureTime=1/60", "DateTime=x"}));
}

TEST(IfdWalker, NextOffsetsUpTo0xFFFFAreFollowedAndLargerOnesFail) {
  TExifBuilder far;
  const int ifd0 = far.AddDirectory();
  far.AddEntry(ifd0, 0x0112, ttShort, 1, far.Shorts({1}));
  far.SetRawNext(ifd0, 0xFFFF);
  const uint32_t padding = 0xFFFF - far.AddData({});
  far.AddData(TBytes(padding, 0) + TBytes(6, 0));  // an empty directory at 0xFFFF
  EXPECT_EQ(Walk(far).Outcome, "true");

  TExifBuilder tooFar;
  tooFar.AddEntry(tooFar.AddDirectory(), 0x0112, ttShort, 1, tooFar.Shorts({1}));
  tooFar.SetRawNext(0, 0x10000);
  const TWalk walk = Walk(tooFar);
  EXPECT_EQ(walk.Outcome, "false");
  EXPECT_EQ(walk.Lines, TLines{"Orientation=1"});
}

TEST(IfdWalker, ValueStartingInsideTheWindowIsReadPastItsEnd) {
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  const uint32_t start = 65530;
  b.AddRawEntry(ifd0, 0x010F, ttAscii, 12, start);
  const uint32_t padding = start - b.AddData({});
  b.AddData(TBytes(padding, 0) + BytesOf("LongMakeName"));
  EXPECT_EQ(Walk(b).Lines, TLines{"Make=LongMakeName"});
}

TEST(IfdWalker, DirectoriesThatLeadBackIntoTheirOwnPathFail) {
  TExifBuilder selfChain;
  const int a = selfChain.AddDirectory();
  selfChain.AddEntry(a, 0x0112, ttShort, 1, selfChain.Shorts({1}));
  selfChain.SetNext(a, a);
  EXPECT_EQ(Walk(selfChain).Outcome, "false");
  EXPECT_EQ(Walk(selfChain).Lines, TLines{"Orientation=1"});

  TExifBuilder selfPointer;
  const int ifd0 = selfPointer.AddDirectory();
  const int exif = selfPointer.AddDirectory();
  selfPointer.AddPointer(ifd0, 0x8769, exif);
  selfPointer.AddPointer(exif, 0x8769, exif);
  EXPECT_EQ(Walk(selfPointer).Outcome, "true");
  EXPECT_EQ(Walk(selfPointer).Lines, TLines{"Exif IFD=[ ERROR ]"});

  TExifBuilder mutual;  // the Exif directory points back to IFD0
  const int m0 = mutual.AddDirectory();
  const int m1 = mutual.AddDirectory();
  mutual.AddPointer(m0, 0x8769, m1);
  mutual.AddPointer(m1, 0x8825, m0);
  EXPECT_EQ(Walk(mutual).Outcome, "true");
  EXPECT_EQ(Walk(mutual).Lines, (TLines{"GPS Info Pointer=[ ERROR ]"}));
}

TEST(IfdWalker, LongChainIsWalkedWithoutDeepRecursion) {
  TExifBuilder b;
  const int count = 5000;
  for (int i = 0; i < count; ++i) b.AddDirectory();
  for (int i = 0; i + 1 < count; ++i) b.SetNext(i, i + 1);
  b.AddEntry(count - 1, 0x0132, ttAscii, 2, b.Ascii("z"));
  const TWalk walk = Walk(b);
  EXPECT_EQ(walk.Outcome, "true");
  EXPECT_EQ(walk.Lines, TLines{"DateTime=z"});
}

TEST(IfdWalker, PointersFanningOutAtEveryLevelAreStoppedByTheWorkLimit) {
  // Each of six directories holds 1000 pointers to the next: walked literally, 10^18 visits.
  TExifBuilder b;
  const int levels = 6;
  for (int i = 0; i < levels; ++i) b.AddDirectory();
  for (int i = 0; i + 1 < levels; ++i) {
    for (int k = 0; k < 1000; ++k) b.AddPointer(i, 0x8769, i + 1);
  }
  b.AddEntry(levels - 1, 0x0112, ttShort, 1, b.Shorts({1}));
  EXPECT_EQ(Walk(b).Outcome, "false");
}

TEST(IfdWalker, DateSinkAgreesWithTheFullTagList) {
  // The rename run reads only DateTime; it must see what a lookup in the full list sees.
  std::vector<TBytes> files = {CameraJpeg("2005:06:12 14:33:01"),
                               CameraJpeg("1999:12:31 23:59:59", false)};
  TExifBuilder inExif;  // DateTime only in the Exif directory, after a failing one in IFD0
  const int ifd0 = inExif.AddDirectory();
  const int exif = inExif.AddDirectory();
  inExif.AddPointer(ifd0, 0x8769, exif);
  inExif.AddEntry(exif, 0x0132, ttAscii, 2, inExif.Ascii("e"));
  inExif.AddEntry(ifd0, 0x0132, ttAscii, 2, inExif.Ascii("i"));
  files.push_back(ExifJpeg(inExif.Tiff()));
  const TBytes camera = CameraJpeg("2001:02:03 04:05:06");
  for (size_t size = 0; size <= camera.size(); size += 3)
    files.emplace_back(camera.begin(), camera.begin() + size);
  // Values the date lookup declines, at each bound that reading them meets: the end of the file
  // (the TIFF data ends the file), the 65535-byte window, the walk's budget, negative positions.
  // Each stands in IFD0 (its failure fails the walk) and in the Exif directory (it costs the
  // pointer an error line).
  const struct {
    uint16_t Type;
    uint32_t Count;
    int64_t Field;  // counted back from the end of the file when negative
    uint32_t Data;  // bytes of data after the directories
  } declined[] = {{ttByte, 50, -50, 60000},
                  {ttByte, 51, -50, 60000},
                  {ttUndefined, 5000, -4999, 60000},
                  {ttShort, 25, -50, 60000},
                  {ttShort, 26, -50, 60000},
                  {ttLong, 2, -8, 60000},
                  {ttLong, 3, -8, 60000},
                  {ttRational, 1, -8, 60000},
                  {ttSRational, 1, -7, 60000},
                  {ttByte, 100, 0xFFFF, 70000},
                  {ttByte, 100, 0x10000, 70000},
                  {ttByte, 0x7FFFFFFF, 8, 60000},
                  {ttShort, 0x80000000u, 8, 60000},
                  {ttRational, 1, 0xFFFFFFF0, 60000},
                  {ttRational, 1, 0x80000000, 60000},
                  {ttLong, 2, 0x90000000, 60000},
                  {ttUndefined, 0x200001, 8, 60000},
                  {ttUndefined, 0x1FFF00, 8, 60000}};
  for (const auto& value : declined) {
    for (const bool inExif : {false, true}) {
      const auto tiff = [&](uint32_t field) {
        TExifBuilder b;
        const int ifd0 = b.AddDirectory();
        const int exif = b.AddDirectory();
        b.AddEntry(ifd0, 0x0132, ttAscii, 20, b.Ascii("2005:06:12 14:33:01"));
        b.AddPointer(ifd0, 0x8769, exif);
        b.AddEntry(exif, 0x9003, ttAscii, 20, b.Ascii("2004:01:01 00:00:00"));
        b.AddRawEntry(inExif ? exif : ifd0, 0x927C, value.Type, value.Count, field);
        b.AddData(TBytes(value.Data, 0xA5));
        return b.Tiff();
      };
      const int64_t end = static_cast<int64_t>(tiff(0).size());
      files.push_back(
          ExifJpeg(tiff(static_cast<uint32_t>(value.Field < 0 ? end + value.Field : value.Field))));
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ExifReadingsProblem(files[i]), "");
  }
}

TEST(IfdWalker, AsciiTextKeepsEveryByteFrom32Up) {
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  b.AddEntry(ifd0, 0x010E, ttAscii, 8, BytesOf(std::string("A\0B\x1F\x20\x7F\x80\xFF", 8)));
  TStringList list;
  ASSERT_EQ(ReadOutcome(ExifJpeg(b.Tiff()), list), "true");
  EXPECT_EQ(Lines(list), std::vector<std::string>{"ImageDescription=AB \x7F\x80\xFF"});
}

}  // namespace
