// The WebP reader: walks the RIFF chunks of a WebP file to find its EXIF block (the EXIF chunk)
// and its XMP packet (the XMP chunk). Image chunks are stepped over, never read.
#pragma once

#include <cstdint>
#include <span>

#include "formats/Located.h"
#include "platform/ByteSource.h"

// True when head starts "RIFF", 4 bytes of size, "WEBP".
bool IsWebpHead(std::span<const uint8_t> head);

// Walks the chunks of the WebP file in source and adds their EXIF blocks and XMP packets to
// found. A RIFF size that passes the end of the file, or a chunk that passes the end of the
// RIFF, sets found.Problem; what was found before stays. Never throws for a damaged file.
void FindWebpExif(TByteSource& source, TLocated& found);
