#include "platform/FileStream.h"

void TFileStream::Fill(int64_t start, int32_t count) {
  FBlockStart = start;
  FBlockAsked = count;
  FBlockLength = ReadAt(start, FBlock, count);
  // A read shorter than asked ends at the end of the file, which tells its size for free.
  if (FBlockLength > 0 && FBlockLength < count) FSize = start + FBlockLength;
}

int32_t TFileStream::View(int64_t offset, int32_t count, const uint8_t*& bytes) {
  if (offset < 0 || count <= 0) return 0;
  // A block shorter than asked ends at the end of the file: nothing past it to read.
  const bool held = FBlockAsked > 0 && offset >= FBlockStart &&
                    (offset + count <= FBlockStart + FBlockLength || FBlockLength < FBlockAsked);
  if (!held) {
    if (FBlockAsked == 0 && offset + count <= FirstReadSize) {
      Fill(0, FirstReadSize);
    } else {
      // Bytes in the file's first BlockSize bytes, where a photo's directories lie, are read
      // with all of them, so that a walk that passes the first read does not go back and forth
      // between two blocks. Others from a 4 KiB boundary, so that a step back to just before
      // the last read position is still served from the block.
      int64_t start = offset + count <= BlockSize ? 0 : offset & ~int64_t{4095};
      if (offset + count > start + BlockSize) start = offset;
      Fill(start, BlockSize);
    }
  }
  const int64_t available = FBlockStart + FBlockLength - offset;
  if (available <= 0) return 0;
  bytes = FBlock + (offset - FBlockStart);
  return static_cast<int32_t>(available < count ? available : count);
}

bool TFileStream::HasByteAt(int64_t offset) {
  if (offset < 0) return false;
  if (FBlockLength > 0 && offset < FBlockStart + FBlockLength) return true;
  if (FSize < 0) FSize = SizeFromSystem();
  return offset < FSize;
}
