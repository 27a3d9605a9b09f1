// TFileStream: one file opened for reading, with a logical position that a seek sets and a
// read advances. Each read is a single positioned read of the operating system, so a seek
// followed by a read costs one system call. Writing is not offered: nothing writes photos.
#pragma once

#include <cstdint>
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
  // The file's size in bytes at the time of the call.
  int64_t Size() const;

 private:
  intptr_t FHandle;
  int64_t FPosition = 0;
};
