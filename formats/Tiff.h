// The TIFF reader: a TIFF file, and each TIFF-based RAW file (DNG, CR2, NEF, ARW, PEF, ORF,
// RW2, ...), is one TIFF block from its first byte. This finds that block, with the RAW maker's
// own magic number where it has one, and the XMP packet that IFD0 keeps in tag 700.
#pragma once

#include <cstdint>
#include <span>

#include "formats/Located.h"
#include "platform/ByteSource.h"

// The numbers after the byte-order mark.
constexpr uint16_t TiffMagic = 42;
constexpr uint16_t BigTiffMagic = 43;
constexpr uint16_t OrfMagic = 0x4F52;   // "IIRO", "MMOR": Olympus ORF
constexpr uint16_t OrfSMagic = 0x5352;  // "IIRS": Olympus ORF of some models
constexpr uint16_t Rw2Magic = 0x0055;   // "IIU" 00: Panasonic RW2

// True when head starts "II" or "MM" and one of the magic numbers above in that byte order.
bool IsTiffHead(std::span<const uint8_t> head);

// Adds the file's TIFF block (Start 0, Limit WholeFileLimit, the file's magic) to found, and
// the XMP packet of IFD0's tag 700 when there is one. BigTIFF is not read: it sets
// found.Problem and adds no block. An IFD0 or XMP packet that passes the end of the file sets
// found.Problem; the block stays, for the walk to read what it can. Never throws.
void FindTiffExif(TByteSource& source, TLocated& found);
