// The file formats the console tool reads: one static table, tried in order, first match wins.
// The listing asks it by a name's extension, the reading by the file's content: each row checks
// the head of the file (its first bytes, which the file stream reads anyway) and has a reader
// that walks the file's EXIF into a tag sink.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "exif/kxExifStream.h"
#include "platform/ByteSource.h"

// What a file is to a run.
enum class TFileKind { Photo, Raw, Video, Sidecar };

struct TFormat {
  std::string_view Name;  // as messages name it: "JPEG"
  TFileKind Kind;
  // The extensions of its files, lower case with the dot: ".jpg".
  std::span<const std::string_view> Extensions;
  // True when the file's first bytes (up to HeadSize of them; fewer for a short file) are of
  // this format.
  bool (*Sniff)(std::span<const uint8_t> head);
  // Walks the file's EXIF into sink: true when it was read whole, false for every orderly
  // failure; the reader's errors leave it as exceptions.
  bool (*ReadExif)(TByteSource& source, TTagSink& sink);
};

// How many first bytes of a file the sniffs may look at.
constexpr int32_t HeadSize = 8 * 1024;

// The table, in the order its rows are tried.
std::span<const TFormat> Formats();

// The format whose extensions hold name's (letter case ignored), or nullptr.
const TFormat* FormatOfName(std::string_view name);

// The format a file is read as: the first row whose check claims its head, else the format of
// its name (which then reads it and says why it cannot), else nullptr.
const TFormat* FormatToRead(std::span<const uint8_t> head, std::string_view name);

// The extension of name, from its last dot on ("" when it has none), as a view into name.
std::string_view ExtensionOf(std::string_view name);
