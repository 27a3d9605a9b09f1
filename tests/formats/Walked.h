// Walks what a container reader found, as the console tool does, and names the outcome.
#pragma once

#include <string>
#include <vector>

#include "exif/kxExifStream.h"
#include "platform/Exception.h"
#include "tests/support/ContainerBuilder.h"

// The tag lines of the block's walk, and "walk: true", "walk: false" or "error: " with the
// message as the last line.
inline std::vector<std::string> WalkedLines(TByteSource& source, const TTiffBlock& block) {
  TStringList list;
  TTagListSink sink(list);
  std::string outcome;
  try {
    outcome = WalkTiffBlock(source, block, sink) ? "walk: true" : "walk: false";
  } catch (const Exception& e) {
    outcome = "error: " + e.Message();
  }
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  lines.push_back(outcome);
  return lines;
}

inline std::vector<std::string> WalkedLines(const TBytes& bytes, const TTiffBlock& block) {
  TMemorySource source(bytes);
  return WalkedLines(source, block);
}

// Every byte of a string literal, NULs within it too, without the closing NUL.
template <size_t N>
TBytes Literal(const char (&text)[N]) {
  return TBytes(text, text + N - 1);
}

// The bytes of a range of a file.
inline std::string BytesAt(const TBytes& file, int64_t start, int64_t length) {
  return std::string(file.begin() + start, file.begin() + start + length);
}

// A TIFF with IFD0 holding DateTime and an Exif directory with DateTimeOriginal.
inline TBytes DatedTiff(bool intel = true) {
  TExifBuilder b(intel);
  const int ifd0 = b.AddDirectory();
  const int exif = b.AddDirectory();
  b.AddEntry(ifd0, 0x0132, ttAscii, 20, b.Ascii("2005:06:12 14:33:01"));
  b.AddPointer(ifd0, 0x8769, exif);
  b.AddEntry(exif, 0x9003, ttAscii, 20, b.Ascii("2005:06:11 10:00:00"));
  return b.Tiff();
}

inline const std::vector<std::string> DatedTiffLines = {
    "DateTime=2005:06:12 14:33:01", "DateTimeOriginal=2005:06:11 10:00:00", "walk: true"};
