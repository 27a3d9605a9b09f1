// TFileStream: one file opened for reading. Reads are served from a block of the file held in
// the stream, filled with one positioned read of the operating system, so the many small reads
// of a header walk cost one system call; the caller reads the held bytes in place. Writing is
// not offered: nothing writes photos.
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

  // Up to count bytes (count at most BlockSize) of the file from offset on, held in the stream:
  // bytes points at them until the next call. Fills the block from the file when it does not
  // hold them. Returns how many are held: 0 at or past the end of the file, for a negative
  // offset, and on a read error.
  int32_t View(int64_t offset, int32_t count, const uint8_t*& bytes);
  // True when the file has a byte at offset. Answered from the block when it can be: the file's
  // size is asked of the system only for an offset past the bytes read so far.
  bool HasByteAt(int64_t offset);

  // The first read of a file is sized for the headers of a photo, whose Exif data mostly ends
  // early in the file; a walk that goes further fills the block again, a whole block at a time.
  static constexpr int32_t FirstReadSize = 64 * 1024;
  static constexpr int32_t BlockSize = 64 * 1024;

 private:
  void Fill(int64_t start, int32_t count);
  // One positioned read of the operating system; 0 on an error.
  int32_t ReadAt(int64_t offset, void* buffer, int32_t count);
  // The file's size in bytes now, or -1 when the system cannot tell.
  int64_t SizeFromSystem();

  intptr_t FHandle;
  int64_t FSize = -1;  // -1 until known
  int64_t FBlockStart = 0;
  int32_t FBlockLength = 0;
  int32_t FBlockAsked = 0;  // 0 until the first fill
  uint8_t FBlock[BlockSize];
};
