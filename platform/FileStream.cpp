#include "platform/FileStream.h"

#include <cstring>

int64_t TFileStream::Seek(int64_t offset) {
  if (offset >= 0) FPosition = offset;
  return FPosition;
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  // A block shorter than its size ends at the end of the file: nothing past it to read.
  const bool inBlock =
      FBlock && FPosition >= FBlockStart &&
      (FPosition + count <= FBlockStart + FBlockLength || FBlockLength < BlockSize);
  if (!inBlock) {
    if (count > BlockSize) {
      const int32_t got = ReadAt(FPosition, buffer, count);
      FPosition += got;
      return got;
    }
    // Read ahead from a 4 KiB boundary, so that a step back to just before the last read
    // position is still served from the block.
    if (!FBlock) FBlock = std::make_unique<uint8_t[]>(BlockSize);
    FBlockStart = FPosition & ~int64_t{4095};
    if (FPosition + count > FBlockStart + BlockSize) FBlockStart = FPosition;
    FBlockLength = ReadAt(FBlockStart, FBlock.get(), BlockSize);
  }
  const int64_t available = FBlockStart + FBlockLength - FPosition;
  const int32_t got =
      static_cast<int32_t>(available < count ? (available < 0 ? 0 : available) : count);
  if (got > 0)
    std::memcpy(buffer, FBlock.get() + (FPosition - FBlockStart), static_cast<size_t>(got));
  FPosition += got;
  return got;
}
