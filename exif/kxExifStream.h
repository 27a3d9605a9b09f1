// The Exif reader: TkxExifStream finds the Exif APP1 segment of a JPEG file and walks its TIFF
// directories (IFDs) into tag lines of name, "=" and value text. Errors before the walk leave
// ReadExifData as exceptions; errors during the walk of a directory make that walk fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "exif/TagNames.h"
#include "exif/kxFileStream.h"
#include "platform/Exception.h"
#include "platform/StringList.h"

// Receives the lines of a directory walk in walk order. The full tag list takes them all; a
// sink that needs one value can decline the others, and the walk then does not read their
// bytes but holds them against the end of the file, the 65535-byte window and the walk's
// budget, so that the walk ends exactly as it would have after reading them.
class TTagSink {
 public:
  virtual ~TTagSink() = default;
  // Starts the line of an entry: returns the text to which the walk appends the value text
  // (the sink may have put the line's name there already), or nullptr to decline the value.
  virtual std::string* BeginLine(uint8_t kind, uint16_t tag) = 0;
  // The line begun last is complete. A line whose value failed to read is never ended.
  virtual void EndLine() = 0;
};

// Appends every line, GetTagName + "=" + value text, to a tag list.
class TTagListSink final : public TTagSink {
 public:
  explicit TTagListSink(TStringList& list) : FList(list) {}
  std::string* BeginLine(uint8_t kind, uint16_t tag) override;
  void EndLine() override;

 private:
  TStringList& FList;
  std::string FLine;
};

// Keeps the value of the first line named "DateTime" (letter case ignored), as a lookup in the
// full tag list would find it.
class TDateTimeSink final : public TTagSink {
 public:
  std::string* BeginLine(uint8_t kind, uint16_t tag) override;
  void EndLine() override { FFound = true; }
  const std::string& DateTime() const { return FDateTime; }

 private:
  bool FFound = false;
  std::string FDateTime;
};

class TkxExifStream final : public TkxFileStream {
 public:
  using TkxFileStream::TkxFileStream;

  // Refuses, with Exception("Exif section out of bounds"), a move more than 65535 bytes past
  // ExifBase once ExifBase is set; sequential reads are not tested.
  void SetPosition(int32_t value) override {
    if (FExifBase != 0 && static_cast<int64_t>(value) > static_cast<int64_t>(FExifBase + 65535u))
      throw Exception("Exif section out of bounds");
    TkxFileStream::SetPosition(value);
  }

  // Walks the directory at ExifBase + offset, its sub-directories and its chain. True when
  // every entry was handled and the chain ended properly; no Exception-class error leaves it.
  bool ReadIfd(uint32_t offset, uint8_t kind, TTagSink& sink);

  uint32_t ExifBase() const { return FExifBase; }
  void SetExifBase(uint32_t base) { FExifBase = base; }

 private:
  bool WalkChain(uint32_t offset, uint8_t kind, TTagSink& sink, int depth);
  bool WalkDirectory(uint32_t position, uint8_t kind, TTagSink& sink, int depth,
                     uint32_t& nextOffset);
  void ReadValue(uint16_t type, uint32_t count, uint32_t valueField, int32_t entryStart,
                 std::string* text);
  void AppendValueText(uint16_t type, uint32_t count, uint64_t bytes, std::string& text);
  void Charge(uint64_t bytes);

  // File positions of the directories on the current path of nested and chained walks. Real
  // photos nest a handful deep: those paths live in the object and are searched in a short
  // loop, so a walk allocates nothing; longer paths, which only crafted files make, also keep
  // a hash set of the positions past the first InlineCount.
  class TDirectoryPath {
   public:
    // Adds position at the end of the path; false when it is on the path already.
    bool Enter(uint32_t position);
    // Takes the path back to its first depth positions.
    void LeaveTo(size_t depth);
    size_t Depth() const { return FDepth; }

   private:
    static constexpr size_t InlineCount = 32;
    uint32_t FInline[InlineCount];
    size_t FDepth = 0;
    std::vector<uint32_t> FMore;
    std::unordered_set<uint32_t> FMoreSet;
  };

  uint32_t FExifBase = 0;
  TDirectoryPath FPath;
  // Bytes the walk may still read, so that a directory reached again and again by distinct
  // pointers cannot make the walk grow without end.
  int64_t FWorkLeft = 0;
};

// Reads the Exif data of a JPEG file into the tag list (or the sink). False for every orderly
// failure; EFOpenError and "Out of bounds" leave it when the file cannot be opened or ends
// before the first directory.
bool ReadExifData(const std::string& fileName, TStringList& list);
bool ReadExifData(const std::string& fileName, TTagSink& sink);

// The text without its bytes of code 0 to 31, wherever they stand.
std::string RemoveControlChars(std::string_view text);
