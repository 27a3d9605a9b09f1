// The RAF reader: a Fujifilm RAW file keeps its EXIF in the JPEG preview it embeds. This finds
// that JPEG; the caller walks it with ReadExifData through a TSubSource over the range.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "formats/Located.h"
#include "platform/ByteSource.h"

// True when head starts "FUJIFILMCCD-RAW ".
bool IsRafHead(std::span<const uint8_t> head);

// Finds the embedded JPEG of the RAF file in source. True with jpeg set when the header points
// at a JPEG (FF D8) inside the file; a JPEG that the file ends within is cut to the file and
// also sets problem. False with problem set when the header or the JPEG's place is damaged.
bool FindRafJpeg(TByteSource& source, TByteRange& jpeg, std::string& problem);
