// The PNG reader: where each writer keeps the EXIF block (the eXIf chunk, with or without
// "Exif" 00 00; raw-profile hex text, plain or deflated) and the XMP packet, and that damaged
// chunk lists end the walk with a problem instead of a read past the file.
#include <gtest/gtest.h>

#include "formats/Png.h"
#include "tests/formats/Walked.h"

namespace {

const TBytes ExifPrefix = {'E', 'x', 'i', 'f', 0, 0};

// An XMP packet, and the same deflated with dynamic codes by a common zlib.
const std::string InflatedXmp =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
    "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreateDate=\"2019-07-14T09:21:11\" "
    "xmp:ModifyDate=\"2019-07-14T09:21:11\"/></rdf:RDF></x:xmpmeta>";
const TBytes CompressedXmp = {
    0x78, 0xDA, 0x75, 0x8F, 0xCD, 0x0A, 0xC2, 0x30, 0x10, 0x84, 0x5F, 0x45, 0xE2, 0x39, 0xD9, 0x24,
    0x0A, 0x92, 0xD0, 0xF6, 0x62, 0xF1, 0xE6, 0x45, 0x7C, 0x81, 0xD8, 0xA6, 0x5A, 0x30, 0x3F, 0x24,
    0x81, 0xA6, 0x6F, 0x6F, 0xD4, 0xDA, 0x9B, 0x87, 0x85, 0xD9, 0xE1, 0x63, 0x86, 0xA9, 0xB2, 0xCC,
    0xC6, 0x1B, 0x9D, 0xD4, 0x26, 0x9B, 0xA7, 0x8D, 0x32, 0xD7, 0x48, 0xF5, 0xEE, 0xA6, 0x65, 0xD1,
    0x6F, 0x1B, 0x50, 0x53, 0x85, 0x7E, 0x90, 0x97, 0xF6, 0xB4, 0x10, 0xE5, 0xAB, 0xD1, 0x23, 0x25,
    0x2F, 0x01, 0xA6, 0x69, 0x22, 0xD3, 0x8E, 0xB8, 0x70, 0x07, 0x26, 0x84, 0x00, 0xCA, 0x81, 0x73,
    0x5C, 0x08, 0x1C, 0x67, 0x9B, 0x54, 0xC6, 0x36, 0x6E, 0x97, 0x80, 0x56, 0xC7, 0x2E, 0x8C, 0x3E,
    0x8D, 0xCE, 0xFE, 0xAA, 0x8C, 0x5F, 0x83, 0x6C, 0x24, 0x9F, 0x5A, 0xD2, 0x39, 0x03, 0x59, 0x79,
    0x60, 0x84, 0x02, 0x2A, 0xA0, 0x97, 0xC7, 0xA0, 0x55, 0xD2, 0x6D, 0xB9, 0x1A, 0x71, 0xCA, 0x04,
    0xA6, 0x07, 0xCC, 0xF6, 0x57, 0x2A, 0x24, 0x67, 0x92, 0xB1, 0x2F, 0x74, 0x76, 0xFD, 0x38, 0xCC,
    0xFF, 0x21, 0x68, 0x2A, 0x58, 0x66, 0x14, 0xB5, 0x8E, 0x6E, 0x5E, 0x95, 0x1D, 0x51, 0x04};

// The tag lines of every EXIF block found, in walk order: in place first, then decoded.
std::vector<std::string> FoundLines(const TBytes& file, const TPngLocated& found) {
  std::vector<std::string> lines;
  TMemorySource source(file);
  for (const TTiffBlock& block : found.Blocks) {
    const std::vector<std::string> walked = WalkedLines(source, block);
    lines.insert(lines.end(), walked.begin(), walked.end());
  }
  for (const std::vector<uint8_t>& decoded : found.DecodedExif) {
    TTiffBlock block;
    block.Limit = WholeFileLimit;
    const std::vector<std::string> walked = WalkedLines(decoded, block);
    lines.insert(lines.end(), walked.begin(), walked.end());
  }
  return lines;
}

TPngLocated Find(const TBytes& file) {
  TMemorySource source(file);
  TPngLocated found;
  FindPngExif(source, found);
  return found;
}

TEST(Png, EachWayOfKeepingExifGivesTheBlocksTagLines) {
  const TBytes tiff = DatedTiff(false);
  const TBytes profile = RawProfile("exif", ExifPrefix + tiff);
  const struct {
    const char* Name;
    TBytes Chunk;
  } rows[] = {
      {"eXIf", PngChunk("eXIf", tiff)},
      {"eXIf after Exif 00 00", PngChunk("eXIf", ExifPrefix + tiff)},
      {"tEXt raw profile", PngChunk("tEXt", PngText("Raw profile type exif", profile))},
      {"tEXt APP1 profile", PngChunk("tEXt", PngText("Raw profile type APP1", profile))},
      {"raw profile without Exif 00 00",
       PngChunk("tEXt", PngText("Raw profile type exif", RawProfile("exif", tiff)))},
      {"iTXt raw profile",
       PngChunk("iTXt", PngInternationalText("Raw profile type exif", false, profile))},
      {"zTXt raw profile",
       PngChunk("zTXt", PngCompressedText("Raw profile type exif", ZlibStored(profile)))},
      {"compressed iTXt raw profile",
       PngChunk("iTXt", PngInternationalText("Raw profile type exif", true, ZlibStored(profile)))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const TBytes file = PngFile({PngChunk("gAMA", {0, 0, 0xB1, 0x8F}), row.Chunk});
    const TPngLocated found = Find(file);
    EXPECT_EQ(found.Problem, "");
    EXPECT_EQ(found.Blocks.size() + found.DecodedExif.size(), 1u);
    EXPECT_EQ(FoundLines(file, found), DatedTiffLines);
  }
}

TEST(Png, AnEXifBlocksWalkStaysInsideItsChunk) {
  // IFD0's next offset points past the chunk, into the bytes of the chunk after it.
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  b.AddEntry(ifd0, 0x0132, ttAscii, 20, b.Ascii("2005:06:12 14:33:01"));
  const uint32_t past = static_cast<uint32_t>(b.Tiff().size()) + 12;
  b.SetRawNext(ifd0, past);
  const TBytes file = PngFile({PngChunk("eXIf", b.Tiff()), PngChunk("tEXt", TBytes(64, 0))});
  const TPngLocated found = Find(file);
  ASSERT_EQ(found.Blocks.size(), 1u);
  EXPECT_EQ(found.Blocks[0].Limit, b.Tiff().size());
  EXPECT_EQ(WalkedLines(file, found.Blocks[0]).front(), "DateTime=2005:06:12 14:33:01");
  EXPECT_EQ(WalkedLines(file, found.Blocks[0]).size(), 2u);
}

TEST(Png, XmpIsAPlaceWhenPlainAndDecodedWhenCompressed) {
  const std::string packet = XmpPacket("<rdf:Description/>");
  const TBytes file = PngFile({
      PngChunk("iTXt", PngInternationalText("XML:com.adobe.xmp", false, BytesOf(packet))),
      PngChunk("zTXt", PngCompressedText("XML:com.adobe.xmp", CompressedXmp)),
      PngChunk("iTXt",
               PngInternationalText("XML:com.adobe.xmp", true, ZlibStored(BytesOf("<a/>")))),
      PngChunk("zTXt", PngCompressedText("Raw profile type xmp",
                                         ZlibStored(RawProfile("xmp", BytesOf("<b/>"))))),
      PngChunk("iTXt", PngInternationalText("Comment", false, BytesOf("XML:com.adobe.xmp"))),
  });
  const TPngLocated found = Find(file);
  EXPECT_EQ(found.Problem, "");
  ASSERT_EQ(found.Xmp.size(), 1u);
  EXPECT_EQ(BytesAt(file, found.Xmp[0].Start, found.Xmp[0].Length), packet);
  EXPECT_EQ(found.DecodedXmp, (std::vector<std::string>{InflatedXmp, "<a/>", "<b/>"}));
}

TEST(Png, NothingAfterIendIsRead) {
  TBytes file = PngFile({});
  file = file + PngChunk("eXIf", DatedTiff());
  const TPngLocated found = Find(file);
  EXPECT_EQ(found.Problem, "");
  EXPECT_TRUE(found.Blocks.empty());
}

TEST(Png, EveryCutOfAFileEndsWithAProblem) {
  const TBytes tiff = DatedTiff();
  const TBytes file = PngFile({
      PngChunk("eXIf", tiff),
      PngChunk("iTXt", PngInternationalText("XML:com.adobe.xmp", false, BytesOf(XmpPacket("")))),
      PngChunk("zTXt", PngCompressedText("XML:com.adobe.xmp", CompressedXmp)),
      PngChunk("zTXt",
               PngCompressedText("Raw profile type exif", ZlibStored(RawProfile("exif", tiff)))),
      PngChunk("tEXt", PngText("Raw profile type exif", RawProfile("exif", ExifPrefix + tiff))),
  });
  ASSERT_EQ(Find(file).Problem, "");
  for (size_t size = 0; size < file.size(); ++size) {
    SCOPED_TRACE(size);
    const TBytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    const TPngLocated found = Find(cut);
    EXPECT_NE(found.Problem, "");
    for (const TByteRange& xmp : found.Xmp)
      EXPECT_LE(xmp.Start + xmp.Length, static_cast<int64_t>(size));
  }
}

TEST(Png, HostileChunkLengthsAndTextsAreProblems) {
  const TBytes empty = PngFile({});
  const TBytes header(empty.begin(), empty.end() - 12);  // without IEND
  const TBytes tiff = DatedTiff();
  const auto raw = [](uint32_t length, const std::string& type, const TBytes& rest) {
    return TBytes{static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                  static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)} +
           BytesOf(type) + rest;
  };
  const TBytes iend = PngChunk("IEND", {});
  const struct {
    const char* Name;
    TBytes File;
    const char* Problem;
  } rows[] = {
      {"a length that wraps a 32-bit offset", header + raw(0xFFFFFFF8, "eXIf", tiff) + iend,
       "a PNG chunk length is out of range"},
      {"a length of 2^31", header + raw(0x80000000, "tEXt", tiff) + iend,
       "a PNG chunk length is out of range"},
      {"a length one past the end",
       header + raw(static_cast<uint32_t>(tiff.size() + 1), "eXIf", tiff + TBytes(4, 0)),
       "a PNG chunk passes the end of the file"},
      {"no IEND", header + PngChunk("eXIf", tiff), "the PNG file ends before IEND"},
      {"an eXIf that is no TIFF", PngFile({PngChunk("eXIf", BytesOf("JUNKJUNKJUNK"))}),
       "the PNG eXIf chunk holds no TIFF header"},
      {"a raw profile longer than its digits",
       PngFile(
           {PngChunk("tEXt", PngText("Raw profile type exif", BytesOf("\nexif\n  900\n4d4d")))}),
       "a PNG raw profile is damaged"},
      {"a raw profile with a count past 64 bits",
       PngFile({PngChunk("tEXt", PngText("Raw profile type exif",
                                         BytesOf("\nexif\n 99999999999999999999999\n4d4d")))}),
       "a PNG raw profile is damaged"},
      {"a raw profile with no hex digit",
       PngFile({PngChunk("tEXt", PngText("Raw profile type exif", BytesOf("\nexif\n 2\n4dzz")))}),
       "a PNG raw profile is damaged"},
      {"an iTXt cut in its header",
       PngFile({PngChunk("iTXt", BytesOf("XML:com.adobe.xmp") + TBytes{0, 0, 0, 'e', 'n'})}),
       "a PNG text chunk is damaged"},
      {"a zTXt of an unknown method",
       PngFile({PngChunk("zTXt", BytesOf("XML:com.adobe.xmp") + TBytes{0, 1} + ZlibStored({1}))}),
       "a PNG text chunk is damaged"},
      {"a zlib stream with a bad header",
       PngFile(
           {PngChunk("zTXt", PngCompressedText("XML:com.adobe.xmp", TBytes{0x78, 0x02, 1, 0}))}),
       "a compressed PNG text chunk is damaged or too large"},
      {"a deflate block of the reserved kind",
       PngFile(
           {PngChunk("zTXt", PngCompressedText("XML:com.adobe.xmp", TBytes{0x78, 0x01, 0x07}))}),
       "a compressed PNG text chunk is damaged or too large"},
      {"a stored block whose length is not its complement's",
       PngFile({PngChunk("zTXt", PngCompressedText("XML:com.adobe.xmp",
                                                   TBytes{0x78, 0x01, 1, 4, 0, 0, 0, 'a'}))}),
       "a compressed PNG text chunk is damaged or too large"},
      {"a copy from before the first byte",
       // Fixed codes: the literal 'a', then length 3 (symbol 257) at distance 2 (code 1).
       PngFile({PngChunk("zTXt", PngCompressedText("XML:com.adobe.xmp",
                                                   TBytes{0x78, 0x01, 0x4B, 0x04, 0x42, 0x00}))}),
       "a compressed PNG text chunk is damaged or too large"},
      {"a stream that inflates past the limit",
       PngFile({PngChunk("zTXt",
                         PngCompressedText("XML:com.adobe.xmp",
                                           ZlibRun('x', static_cast<uint32_t>(MaxPngText) + 1)))}),
       "a compressed PNG text chunk is damaged or too large"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const TPngLocated found = Find(row.File);
    EXPECT_EQ(found.Problem, row.Problem);
    EXPECT_TRUE(found.DecodedExif.empty());
    EXPECT_TRUE(found.DecodedXmp.empty());
  }
}

TEST(Png, ARunJustUnderTheLimitInflatesWhole) {
  const uint32_t size = static_cast<uint32_t>(MaxPngText);
  const TPngLocated found =
      Find(PngFile({PngChunk("zTXt", PngCompressedText("XML:com.adobe.xmp", ZlibRun('x', size)))}));
  EXPECT_EQ(found.Problem, "");
  ASSERT_EQ(found.DecodedXmp.size(), 1u);
  EXPECT_EQ(found.DecodedXmp[0], std::string(size, 'x'));
}

TEST(Png, TheHeadIsTheSignature) {
  const TBytes file = PngFile({});
  EXPECT_TRUE(IsPngHead(file));
  EXPECT_FALSE(IsPngHead(std::span<const uint8_t>(file).first(7)));
  EXPECT_FALSE(IsPngHead(BytesOf("\x89PNG\r\n\x1A\r")));
  EXPECT_EQ(Find(BytesOf("GIF89a..")).Problem, "the PNG signature is missing");
}

}  // namespace
