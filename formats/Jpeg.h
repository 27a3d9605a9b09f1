// The JPEG format beyond the window's reading: the walk of its marker segments that finds the
// Exif segment however many other APP1 segments come first, and its XMP; and the reading of
// the planned run, which goes on past a damaged start of the file.
#pragma once

#include "exif/kxExifStream.h"
#include "formats/Located.h"
#include "platform/ByteSource.h"

// True when the file's first bytes are a JPEG's start-of-image marker.
bool IsJpegHead(std::span<const uint8_t> head);

// Walks the segments of the JPEG file in source up to its scan (SOS). The first APP1 segment
// that holds Exif ("Exif" 00 00 and a TIFF header) becomes found.Blocks' JPEG block (its Start
// the TIFF header, its limit JPEG's 65535 bytes); the packet of every XMP APP1 segment (one
// starting "http://ns.adobe.com/xap/1.0/" 00) goes to found.Xmp, wherever it lies. A segment
// passing the end of the file, a broken marker or an end before the scan sets found.Problem;
// when that leaves no Exif block, the file's first 64 KiB are searched for an Exif APP1
// segment, as a damaged file may still hold one. Never throws.
void FindJpegMetadata(TByteSource& source, TLocated& found);

// Reads the JPEG's Exif into sink. A sink that stops at damage gets exactly ReadExifData. One
// that reads past damage gets the Exif segment that FindJpegMetadata finds when ReadExifData's
// walk finds none (an XMP segment before it, a damaged start), and is told of a damaged file
// through DamagedContainer; when there is none either, ReadExifData's own outcome.
bool ReadJpegExif(TByteSource& source, TTagSink& sink);
