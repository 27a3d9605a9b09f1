// The CR3 reader (Canon's RAW files, an ISO base media file): finds the TIFF blocks of the
// Canon box in the movie box and the XMP box. Walking the blocks is exif/'s; the movie
// header's dates are formats/Movie's.
#pragma once

#include <cstdint>
#include <span>

#include "formats/Located.h"
#include "platform/ByteSource.h"

// True when head, the file's first bytes, starts with a file type box of major brand "crx ".
// Try it before IsHeifHead and IsQuickTimeHead: a CR3 lists "isom" too.
bool IsCr3Head(std::span<const uint8_t> head);

// Finds the TIFF blocks of moov's Canon box (uuid 85c0b687-820f-11e0-8111-f4ce462b6a48), in
// this order: CMT1 (IFD0, kind main), CMT2 (the Exif directory, kind ikExif), CMT4 (the GPS
// directory, kind ikGps), each a whole TIFF structure filling its box, whose Limit is the
// box's size; and the XMP packet of the top-level XMP box as a range. A box cut short by the
// end of the file is kept, with the problem noted; damage leaves located.Problem set and what
// was found before in located.
void FindCr3Exif(TByteSource& source, TLocated& located);
