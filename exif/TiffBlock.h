// Where a TIFF structure lies in its file and how far its walk may reach. A JPEG keeps it in the
// Exif APP1 segment, within a 65535-byte window; a TIFF or TIFF-based RAW file is one from its
// first byte, megabytes long; a HEIF item, a PNG or WebP chunk or a CR3 box holds one.
#pragma once

#include <cstdint>

#include "exif/TagNames.h"

struct TTiffBlock {
  // The header's first byte ("II" or "MM") in the source.
  int64_t Start = 0;
  // How far past Start a move of the walk may go, and the largest offset of a next directory
  // that the chain walk follows: JPEG's window by default.
  uint32_t Limit = 65535;
  // The kind of the directory the header points to: a CR3 box holds an Exif or a GPS
  // directory on its own.
  uint8_t FirstKind = ikMain;
  // The number after the byte-order mark: 42, or a RAW maker's own (ORF, RW2).
  uint16_t Magic = 42;
};

// The limit of a block that reaches as far as 32-bit offsets go.
constexpr uint32_t WholeFileLimit = UINT32_MAX;
