// The PNG reader: walks the chunks of a PNG file to find its EXIF block (the eXIf chunk, or the
// hex text of an ImageMagick-style raw profile) and its XMP packets. It reads chunk headers and
// the text chunks it needs, never image data; exif/ walks the blocks and formats/Xmp reads dates.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/Located.h"
#include "platform/ByteSource.h"

// What a PNG file holds beyond what can be walked in place. A raw profile's EXIF is hex text,
// and a compressed text chunk holds its text deflated: those are decoded into memory here.
struct TPngLocated : TLocated {
  // TIFF blocks decoded from raw-profile text chunks, in file order, each a TIFF header at its
  // offset 0: the caller walks each through a TMemorySource with TTiffBlock{0, WholeFileLimit},
  // after the blocks of Blocks (eXIf chunks, walked in place).
  std::vector<std::vector<uint8_t>> DecodedExif;
  // XMP packets of compressed text chunks and of raw-profile text ("Raw profile type xmp"),
  // decoded, in file order, after those of Xmp.
  std::vector<std::string> DecodedXmp;
};

// The most bytes that the text chunks of one file are read or inflated into, all together: a
// raw profile holds an APP1 segment's worth (64 KiB) in practice, an XMP packet a few MiB. A
// text chunk past it is not decoded, and sets Problem.
constexpr int64_t MaxPngText = 8 * 1024 * 1024;

// True when head starts with the 8-byte PNG signature.
bool IsPngHead(std::span<const uint8_t> head);

// Walks the chunks of the PNG file in source up to IEND and adds what it finds to found. A
// chunk whose length passes the end of the file, a file without IEND and a text chunk that
// cannot be decoded set found.Problem; what was found before stays. Never throws for a
// damaged file.
void FindPngExif(TByteSource& source, TPngLocated& found);
