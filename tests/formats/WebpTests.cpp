// The WebP reader: the EXIF chunk with or without "Exif" 00 00, the XMP chunk, odd chunk sizes
// with their pad byte, and hostile RIFF and chunk sizes.
#include <gtest/gtest.h>

#include "formats/Webp.h"
#include "tests/formats/Walked.h"

namespace {

const TBytes ExifPrefix = {'E', 'x', 'i', 'f', 0, 0};
// A VP8X header chunk: flags (EXIF and XMP present) and a 1 x 1 canvas.
const TBytes Vp8x = WebpChunk("VP8X", TBytes{0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0});
// An odd-sized image chunk: its pad byte must be stepped over.
const TBytes Vp8l = WebpChunk("VP8L", TBytes{0x2F, 0, 0, 0, 0x10, 0x07, 0x10, 0x11, 0x11});

TLocated Find(const TBytes& file) {
  TMemorySource source(file);
  TLocated found;
  FindWebpExif(source, found);
  return found;
}

TBytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

TEST(Webp, TheExifChunkIsTheBlockWithOrWithoutItsPrefix) {
  const TBytes tiff = DatedTiff();
  for (const bool prefixed : {false, true}) {
    SCOPED_TRACE(prefixed ? "Exif 00 00 first" : "TIFF header first");
    const std::string packet = XmpPacket("<rdf:Description/>");
    const TBytes file =
        WebpFile({Vp8x, Vp8l, WebpChunk("EXIF", prefixed ? ExifPrefix + tiff : tiff),
                  WebpChunk("XMP ", BytesOf(packet))});
    const TLocated found = Find(file);
    EXPECT_EQ(found.Problem, "");
    ASSERT_EQ(found.Blocks.size(), 1u);
    EXPECT_EQ(found.Blocks[0].Limit, tiff.size());
    EXPECT_EQ(WalkedLines(file, found.Blocks[0]), DatedTiffLines);
    ASSERT_EQ(found.Xmp.size(), 1u);
    EXPECT_EQ(BytesAt(file, found.Xmp[0].Start, found.Xmp[0].Length), packet);
  }
}

TEST(Webp, AnOddSizedExifChunkIsFoundAndItsPadStepped) {
  TBytes tiff = DatedTiff();
  if (tiff.size() % 2 == 0) tiff.push_back(0);
  const TBytes file = WebpFile({Vp8x, WebpChunk("EXIF", tiff), WebpChunk("XMP ", BytesOf("<x/>"))});
  const TLocated found = Find(file);
  EXPECT_EQ(found.Problem, "");
  ASSERT_EQ(found.Blocks.size(), 1u);
  ASSERT_EQ(found.Xmp.size(), 1u);
  EXPECT_EQ(BytesAt(file, found.Xmp[0].Start, found.Xmp[0].Length), "<x/>");
}

TEST(Webp, EveryCutOfAFileEndsWithAProblem) {
  const TBytes file = WebpFile({Vp8x, Vp8l, WebpChunk("EXIF", ExifPrefix + DatedTiff()),
                                WebpChunk("XMP ", BytesOf(XmpPacket(""))), WebpChunk("ICCP", {1})});
  ASSERT_EQ(Find(file).Problem, "");
  for (size_t size = 0; size < file.size(); ++size) {
    SCOPED_TRACE(size);
    const TBytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    const TLocated found = Find(cut);
    EXPECT_NE(found.Problem, "");
    for (const TByteRange& xmp : found.Xmp)
      EXPECT_LE(xmp.Start + xmp.Length, static_cast<int64_t>(size));
  }
}

TEST(Webp, HostileRiffAndChunkSizesAreProblems) {
  const TBytes tiff = DatedTiff();
  const TBytes exif = WebpChunk("EXIF", tiff);
  const TBytes body = BytesOf("WEBP") + Vp8x + exif;
  const auto riff = [](uint32_t size, const TBytes& rest) {
    return BytesOf("RIFF") + Le32(size) + rest;
  };
  const auto chunk = [](const char* fourcc, uint32_t size, const TBytes& data) {
    return BytesOf(fourcc) + Le32(size) + data;
  };
  const uint32_t bodySize = static_cast<uint32_t>(body.size());
  const struct {
    const char* Name;
    TBytes File;
    const char* Problem;
    size_t Blocks;
  } rows[] = {
      // A cut file keeps what it holds: the EXIF chunk lies before the cut.
      {"a RIFF size past the end", riff(bodySize + 100, body),
       "the WebP file ends before its RIFF size", 1},
      {"the largest RIFF size", riff(0xFFFFFFFF, body), "the WebP file ends before its RIFF size",
       1},
      {"a chunk size past the RIFF", riff(bodySize + 20, body + chunk("EXIF", 0xFFFFFFF0, tiff)),
       "a WebP chunk passes the end of the RIFF", 1},
      {"a chunk size one past the RIFF",
       riff(bodySize + 8 + 4, body + chunk("XMP ", 5, BytesOf("<x/>"))),
       "a WebP chunk passes the end of the RIFF", 1},
      {"a RIFF size that ends inside a chunk header", riff(bodySize + 3, body + BytesOf("XMP")),
       "a WebP chunk header passes the end of the RIFF", 1},
      {"an EXIF chunk that is no TIFF",
       riff(4 + 8 + 4, BytesOf("WEBP") + chunk("EXIF", 4, BytesOf("MMMM"))),
       "the WebP EXIF chunk holds no TIFF header", 0},
      {"a RIFF size below the form's", riff(3, BytesOf("WEBP") + exif),
       "the WebP RIFF size is damaged", 0},
      {"no WEBP form", riff(4, BytesOf("AVI ")), "the WebP header is missing", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const TLocated found = Find(row.File);
    EXPECT_EQ(found.Problem, row.Problem);
    EXPECT_EQ(found.Blocks.size(), row.Blocks);
    EXPECT_TRUE(found.Xmp.empty());
  }
}

TEST(Webp, AnOddLastChunkWithoutItsPadIsWhole) {
  // The RIFF ends with the XMP chunk's last byte, its pad byte left out.
  TBytes file = WebpFile({Vp8x, WebpChunk("XMP ", BytesOf("<x/>\n"))});
  file.pop_back();
  const uint32_t size = static_cast<uint32_t>(file.size() - 8);
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(size >> (8 * i));
  const TLocated found = Find(file);
  EXPECT_EQ(found.Problem, "");
  ASSERT_EQ(found.Xmp.size(), 1u);
  EXPECT_EQ(BytesAt(file, found.Xmp[0].Start, found.Xmp[0].Length), "<x/>\n");
}

TEST(Webp, TheHeadIsRiffAndWebp) {
  EXPECT_TRUE(IsWebpHead(WebpFile({})));
  EXPECT_FALSE(IsWebpHead(Literal("RIFF\x04\0\0\0WAVE")));
  EXPECT_FALSE(IsWebpHead(Literal("RIFF\x04\0\0\0WEB")));
}

}  // namespace
