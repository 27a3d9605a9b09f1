// TFileStream: one file opened for reading, with a logical position that a seek sets and a
// read advances. Reads are served from a block of the file read ahead with one positioned read
// of the operating system, so the many small reads of a header walk cost one system call.
// Writing is not offered: nothing writes photos.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Open modes in the encoding of the component library's file streams.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmShareDenyWrite = 0x0020;  // others may read the file but not write it

class TFileStream {
 public:
  // Opens fileName for reading; with fmShareDenyWrite the open fails while another process
  // holds the file open for writing (on Windows; POSIX has no such sharing). Raises
  // EFOpenError when the file cannot be opened, also when the path names a directory.
  TFileStream(const std::string& fileName, uint16_t mode);
  ~TFileStream();
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  // Sets the position, counted from the beginning of the file, and returns it; a negative
  // offset is refused and leaves the position where it was.
  int64_t Seek(int64_t offset);
  int64_t Position() const { return FPosition; }
  // Reads up to count bytes at the position and advances it by the number read; a read at or
  // past the end of the file, and a read error, read 0 bytes.
  int32_t Read(void* buffer, int32_t count);
  // The file's size in bytes when it was opened.
  int64_t Size() const { return FSize; }

 private:
  // One positioned read of the operating system; 0 on an error.
  int32_t ReadAt(int64_t offset, void* buffer, int32_t count);

  static constexpr int32_t BlockSize = 64 * 1024;
  intptr_t FHandle;
  int64_t FSize = 0;
  int64_t FPosition = 0;
  std::unique_ptr<uint8_t[]> FBlock;
  int64_t FBlockStart = 0;
  int32_t FBlockLength = 0;
};
