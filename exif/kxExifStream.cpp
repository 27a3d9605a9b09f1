#include "exif/kxExifStream.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <stdexcept>

#include "platform/Exception.h"

namespace {

// TIFF 6.0 field types that the walker handles; every other type fails its directory.
enum TTiffType : uint16_t {
  ttByte = 1,
  ttAscii = 2,
  ttShort = 3,
  ttLong = 4,
  ttRational = 5,
  ttUndefined = 7,
  ttSLong = 9,
  ttSRational = 10,
};

// Entries whose value field is the offset of a sub-directory, in a directory of any kind.
enum TPointerTag : uint16_t {
  tagExifIfd = 0x8769,
  tagGpsInfo = 0x8825,
  tagInteropIfd = 0xA005,
};

// Sub-directories nest three deep in real files; far deeper nesting is a crafted file.
constexpr int MaxNesting = 32;
// Counts of 0x80000000 and more read no values.
constexpr uint32_t FirstUnreadCount = 0x80000000u;

bool IsHandledType(uint16_t type) {
  switch (type) {
    case ttByte:
    case ttAscii:
    case ttShort:
    case ttLong:
    case ttRational:
    case ttUndefined:
    case ttSLong:
    case ttSRational:
      return true;
    default:
      return false;
  }
}

bool SubDirectoryKind(uint16_t tag, uint8_t& kind) {
  switch (tag) {
    case tagExifIfd:
      kind = ikExif;
      return true;
    case tagGpsInfo:
      kind = ikGps;
      return true;
    case tagInteropIfd:
      kind = ikInterop;
      return true;
    default:
      return false;
  }
}

uint32_t ValueSize(uint16_t type) {
  switch (type) {
    case ttShort:
      return 2;
    case ttLong:
    case ttSLong:
      return 4;
    case ttRational:
    case ttSRational:
      return 8;
    default:
      return 1;
  }
}

// The most characters one value and its separator take in the value text.
uint32_t MaxValueChars(uint16_t type) {
  switch (type) {
    case ttByte:
      return 4;  // "255,"
    case ttAscii:
      return 1;
    case ttShort:
      return 6;  // "65535,"
    case ttLong:
    case ttSLong:
      return 12;  // "-2147483648,"
    case ttUndefined:
      return 3;  // "AB "
    default:
      return 24;  // "-2147483648/-2147483648,"
  }
}

template <typename Number>
void AppendDecimal(std::string& text, Number value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

void AppendPrintable(std::string& text, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] >= 32) text.push_back(static_cast<char>(bytes[i]));
  }
}

void AppendHex(std::string& text, const uint8_t* bytes, size_t count) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < count; ++i) {
    if (!text.empty()) text.push_back(' ');
    text.push_back(Hex[bytes[i] >> 4]);
    text.push_back(Hex[bytes[i] & 0xF]);
  }
}

void AppendDecimalBytes(std::string& text, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!text.empty()) text.push_back(',');
    AppendDecimal(text, static_cast<unsigned>(bytes[i]));
  }
}

int32_t AddToPosition(int32_t position, uint32_t delta) {
  // 32-bit wrap-around, as the reader's position arithmetic is defined.
  return static_cast<int32_t>(static_cast<uint32_t>(position) + delta);
}

}  // namespace

std::string RemoveControlChars(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  AppendPrintable(result, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return result;
}

void TTagListSink::AddLine(uint8_t kind, uint16_t tag, std::string_view value) {
  std::string line = GetTagName(kind, tag);
  line.reserve(line.size() + 1 + value.size());
  line.push_back('=');
  line.append(value);
  FList.Add(std::move(line));
}

bool TDateTimeSink::WantsValue(uint8_t kind, uint16_t tag) {
  return !FFound && SameTextIgnoringCase(GetTagName(kind, tag), "DateTime");
}

void TDateTimeSink::AddLine(uint8_t kind, uint16_t tag, std::string_view value) {
  if (!WantsValue(kind, tag)) return;
  FFound = true;
  FDateTime.assign(value);
}

void TkxExifStream::SetPosition(int32_t value) {
  if (FExifBase != 0) {
    const uint32_t bound = FExifBase + 65535u;
    if (static_cast<int64_t>(value) > static_cast<int64_t>(bound))
      throw Exception("Exif section out of bounds");
  }
  TkxFileStream::SetPosition(value);
}

bool TkxExifStream::ReadIfd(uint32_t offset, uint8_t kind, TStringList& list) {
  TTagListSink sink(list);
  return ReadIfd(offset, kind, sink);
}

bool TkxExifStream::ReadIfd(uint32_t offset, uint8_t kind, TTagSink& sink) {
  FOnPath.clear();
  FPathStack.clear();
  FFileSize = FileSize();
  // Far more than any real file needs, and a small multiple of the file's size.
  FWorkLeft = (int64_t{2} << 20) + 8 * FFileSize;
  return WalkChain(offset, kind, sink, 0);
}

void TkxExifStream::Charge(uint64_t bytes) {
  if (bytes > static_cast<uint64_t>(FWorkLeft)) throw Exception("Exif directories too large");
  FWorkLeft -= static_cast<int64_t>(bytes);
}

// A directory and the directories chained after it, walked in a loop so that a long chain
// needs no deep recursion. Each directory's own errors end the chain with false.
bool TkxExifStream::WalkChain(uint32_t offset, uint8_t kind, TTagSink& sink, int depth) {
  if (depth > MaxNesting) return false;
  const size_t pathMark = FPathStack.size();
  bool result = false;
  try {
    for (;;) {
      const uint32_t position = FExifBase + offset;
      // A directory already on the current path would repeat the walk without end.
      if (!FOnPath.insert(position).second) break;
      FPathStack.push_back(position);
      uint32_t next = 0;
      if (!WalkDirectory(position, kind, sink, depth, next)) break;
      if (next == 0) {
        result = true;
        break;
      }
      if (next > 0xFFFF) break;
      offset = next;
    }
  } catch (const Exception&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  while (FPathStack.size() > pathMark) {
    FOnPath.erase(FPathStack.back());
    FPathStack.pop_back();
  }
  return result;
}

// Directory layout at ExifBase + offset:
//   2 bytes entry count N
//   N entries of 12 bytes: 2 tag, 2 type, 4 count, 4 value field (the values, or their offset)
//   4 bytes offset of the next directory (0 ends the chain)
bool TkxExifStream::WalkDirectory(uint32_t position, uint8_t kind, TTagSink& sink, int depth,
                                  uint32_t& nextOffset) {
  SetPosition(static_cast<int32_t>(position));
  if (EndOfData()) return true;  // nextOffset stays 0: the chain ends here
  Charge(2);
  const uint16_t entryCount = ReadWord();
  for (uint32_t i = 0; i < entryCount; ++i) {
    Charge(12);
    const int32_t entryStart = Position();
    const uint16_t tag = ReadWord();
    const uint16_t type = ReadWord();
    const uint32_t count = ReadLong();
    const uint32_t valueField = ReadLong();
    if (!IsHandledType(type)) return false;
    uint8_t subKind = 0;
    const bool pointer = SubDirectoryKind(tag, subKind);
    // A pointer's value is read like any other (its reads can fail) but never shown.
    const bool wanted = !pointer && sink.WantsValue(kind, tag);
    FValueText.clear();
    ReadValue(type, count, valueField, entryStart, wanted ? &FValueText : nullptr);
    if (pointer) {
      if (!WalkChain(valueField, subKind, sink, depth + 1)) sink.AddLine(kind, tag, "[ ERROR ]");
    } else {
      sink.AddLine(kind, tag, FValueText);
    }
    SetPosition(AddToPosition(entryStart, 12));
  }
  Charge(4);
  nextOffset = ReadLong();
  return true;
}

// Places the reader where the entry's values are and reads them; text, when given, receives
// the value text. Without text the same bytes are passed over, with the same checks.
void TkxExifStream::ReadValue(uint16_t type, uint32_t count, uint32_t valueField,
                              int32_t entryStart, std::string* text) {
  const auto placeInEntry = [&] { SetPosition(AddToPosition(entryStart, 8)); };
  const auto placeAtOffset = [&] { SetPosition(static_cast<int32_t>(FExifBase + valueField)); };
  switch (type) {
    case ttShort:
      count <= 2 ? placeInEntry() : placeAtOffset();
      break;
    case ttLong:
    case ttSLong:
      if (count <= 1) {
        // The value field is the value itself.
        if (text && type == ttLong) AppendDecimal(*text, valueField);
        if (text && type == ttSLong) AppendDecimal(*text, static_cast<int32_t>(valueField));
        return;
      }
      placeAtOffset();
      break;
    case ttRational:
    case ttSRational:
      placeAtOffset();
      break;
    default:  // BYTE, ASCII, UNDEFINED
      count <= 4 ? placeInEntry() : placeAtOffset();
      break;
  }
  if (count >= FirstUnreadCount) return;
  const uint64_t bytes = uint64_t{count} * ValueSize(type);
  Charge(bytes);
  if (!text) {
    SkipBytes(bytes);
    return;
  }
  // Reserve no more than the rest of the file can deliver.
  const int64_t left = std::max<int64_t>(0, FFileSize - Position());
  const uint64_t deliverable =
      std::min<uint64_t>(count, static_cast<uint64_t>(left) / ValueSize(type));
  text->reserve(static_cast<size_t>(deliverable * MaxValueChars(type)));
  switch (type) {
    case ttShort:
      for (uint32_t i = 0; i < count; ++i) {
        if (i > 0) text->push_back(',');
        AppendDecimal(*text, static_cast<unsigned>(ReadWord()));
      }
      return;
    case ttLong:
    case ttSLong:
      for (uint32_t i = 0; i < count; ++i) {
        if (i > 0) text->push_back(',');
        const uint32_t value = ReadLong();
        type == ttLong ? AppendDecimal(*text, value)
                       : AppendDecimal(*text, static_cast<int32_t>(value));
      }
      return;
    case ttRational:
    case ttSRational:
      for (uint32_t i = 0; i < count; ++i) {
        if (i > 0) text->push_back(',');
        const uint32_t numerator = ReadLong();
        const uint32_t denominator = ReadLong();
        if (type == ttRational) {
          AppendDecimal(*text, numerator);
          text->push_back('/');
          AppendDecimal(*text, denominator);
        } else {
          AppendDecimal(*text, static_cast<int32_t>(numerator));
          text->push_back('/');
          AppendDecimal(*text, static_cast<int32_t>(denominator));
        }
      }
      return;
    default: {  // bytes, a chunk at a time
      uint8_t chunk[BufferSize];
      for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min<uint32_t>(count - done, BufferSize);
        ReadBytes(chunk, n);
        if (type == ttAscii)
          AppendPrintable(*text, chunk, n);
        else if (type == ttUndefined)
          AppendHex(*text, chunk, n);
        else
          AppendDecimalBytes(*text, chunk, n);
        done += n;
      }
      return;
    }
  }
}

bool ReadExifData(const std::string& fileName, TStringList& list) {
  TTagListSink sink(list);
  return ReadExifData(fileName, sink);
}

// JPEG layout read here (all numbers big-endian):
//   FF D8                       start of image
//   FF mm LL LL ...             segments: mm the marker, LLLL the length with itself
//   FF E1 LL LL "Exif" 00 00    the first APP1 segment must be Exif
//   "II"/"MM" 42 offset(4)      the TIFF header, at ExifBase
bool ReadExifData(const std::string& fileName, TTagSink& sink) {
  TkxExifStream reader(fileName, fmOpenRead | fmShareDenyWrite);
  if (reader.EndOfData()) return false;
  if (reader.ReadWord() != 0xFFD8) return false;
  for (;;) {
    if (reader.ReadByte() != 0xFF) return false;
    const uint8_t marker = reader.ReadByte();
    if (marker == 0xD9) return false;  // end of image before any APP1
    if (marker == 0xE1) break;
    const uint16_t length = reader.ReadWord();
    reader.SetPosition(AddToPosition(reader.Position(), static_cast<uint16_t>(length - 2)));
  }
  reader.ReadWord();  // the APP1 length is not needed
  std::string identifier(4, '\0');
  reader.ReadString(identifier, 4);
  if (identifier != "Exif") return false;
  if (reader.ReadWord() != 0) return false;
  reader.SetExifBase(static_cast<uint32_t>(reader.Position()));
  switch (reader.ReadWord()) {
    case 0x4949:  // "II"
      reader.SetMotorolaOrder(false);
      break;
    case 0x4D4D:  // "MM"
      reader.SetMotorolaOrder(true);
      break;
    default:
      return false;
  }
  if (reader.ReadWord() != 42) return false;
  const uint32_t ifd0 = reader.ReadLong();
  return reader.ReadIfd(ifd0, ikMain, sink);
}
