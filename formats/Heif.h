// The HEIF reader (HEIC, HEIF, AVIF): finds the Exif item and the XMP items of the file's
// metadata box through its item list and item locations. Walking the TIFF block is exif/'s,
// reading the XMP packets formats/Xmp's.
#pragma once

#include <cstdint>
#include <span>

#include "formats/Located.h"
#include "platform/ByteSource.h"

// True when head, the file's first bytes, starts with a file type box naming a HEIF brand:
// heic heix heim heis hevc hevx hevm hevs mif1 msf1 avif avis as the major brand, or among the
// compatible brands of a file whose major brand is not a video's or CR3's. Try IsCr3Head
// first and IsQuickTimeHead after this.
bool IsHeifHead(std::span<const uint8_t> head);

// Finds the first Exif item of the top-level metadata box: one block in located.Blocks whose
// Start is the item's TIFF header (after the item's 4-byte offset to it), reaching the whole
// file, IFD0 first; and each XMP item (type "mime", content type application/rdf+xml) as a
// range in located.Xmp, in file order. An item is taken from its first extent, in the file
// (construction method 0) or in the metadata box's idat (method 1). Damage, an item outside
// the file and an item stored in a way this reader does not follow leave located.Problem set;
// what was found before stays in located.
void FindHeifExif(TByteSource& source, TLocated& located);
