// Builds small PNG, WebP, RAF and TIFF-variant files around TIFF bytes (from TExifBuilder::Tiff)
// and XMP packets, so that each container test shows the bytes it depends on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/JpegBuilder.h"

// A PNG chunk: its length, type and data, and the CRC of type and data.
TBytes PngChunk(const std::string& type, const TBytes& data);
// The signature, an IHDR chunk, the given chunks, IEND.
TBytes PngFile(const std::vector<TBytes>& chunks);
// A tEXt chunk's data: keyword, NUL, text.
TBytes PngText(const std::string& keyword, const TBytes& text);
// A zTXt chunk's data: keyword, NUL, method 0, the zlib stream.
TBytes PngCompressedText(const std::string& keyword, const TBytes& zlib);
// An iTXt chunk's data: keyword, NUL, the compression flag, method 0, an empty language tag and
// translated keyword, the text (a zlib stream when compressed).
TBytes PngInternationalText(const std::string& keyword, bool compressed, const TBytes& text);
// Raw profile text as ImageMagick writes it: "\n" name "\n", the byte count, and the bytes as
// hex digits in lines of 72.
TBytes RawProfile(const std::string& name, const TBytes& bytes);

// A zlib stream holding bytes in stored deflate blocks.
TBytes ZlibStored(const TBytes& bytes);
// A zlib stream of fixed-code deflate data: count copies of byte, as one literal followed by
// copies of the longest length at distance 1.
TBytes ZlibRun(uint8_t byte, uint32_t count);

// A RIFF chunk: fourcc, little-endian size, data, a pad byte when the size is odd.
TBytes WebpChunk(const std::string& fourcc, const TBytes& data);
// "RIFF", the size of what follows, "WEBP", the chunks.
TBytes WebpFile(const std::vector<TBytes>& chunks);

// TIFF bytes with the magic number after the byte-order mark replaced, as ORF and RW2 write.
TBytes WithMagic(TBytes tiff, uint16_t magic);

// A RAF file: the 92-byte header pointing at the JPEG, which follows it, and some raw data.
TBytes RafFile(const TBytes& jpeg);

// An XMP packet: the packet wrapper, x:xmpmeta and rdf:RDF around the given rdf:Description
// elements (with no namespaces declared on them beyond what body declares).
std::string XmpPacket(const std::string& body);
// A JPEG file: FF D8, the given APP1 payloads as segments in order, a tiny scan, FF D9.
TBytes JpegWithApp1(const std::vector<TBytes>& payloads);
// The payload of an XMP APP1 segment: "http://ns.adobe.com/xap/1.0/" 00 and the packet.
TBytes XmpApp1(const std::string& packet);
