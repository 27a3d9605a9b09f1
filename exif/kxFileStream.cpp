#include "exif/kxFileStream.h"

#include <algorithm>

#include "platform/Exception.h"

void RaiseOutOfBounds() { throw Exception("Out of bounds"); }

TkxFileStream::TkxFileStream(const std::string& fileName, uint16_t mode) : FStream(fileName, mode) {
  FBufferLength = FStream.View(0, BufferSize, FBuffer);
}

TkxFileStream::~TkxFileStream() = default;

void TkxFileStream::SetPosition(int32_t value) { FPosition = value; }

bool TkxFileStream::InBuffer(int32_t pos) const {
  // pos - start in 64 bits: the window's end may lie past the 32-bit range.
  return FBufferLength > 0 && pos >= FBufferStart &&
         static_cast<int64_t>(pos) - FBufferStart < FBufferLength;
}

void TkxFileStream::LoadBuffer(int32_t pos) {
  if (InBuffer(pos)) return;
  // No file position is negative: such a refill holds nothing, so the read fails.
  FBufferStart = pos;
  FBufferLength = FStream.View(pos, BufferSize, FBuffer);
}

uint8_t TkxFileStream::ReadByteAt(int32_t pos) {
  LoadBuffer(pos);
  if (!InBuffer(pos)) RaiseOutOfBounds();
  const uint8_t b = FBuffer[pos - FBufferStart];
  FPosition = static_cast<int32_t>(static_cast<uint32_t>(pos) + 1u);
  return b;
}

// Each byte is widened before it is shifted; the host's byte order never matters.
uint16_t TkxFileStream::ComposeWord(const uint8_t* b) const {
  return FMotorolaOrder ? static_cast<uint16_t>(b[0] << 8 | b[1])
                        : static_cast<uint16_t>(b[1] << 8 | b[0]);
}

uint32_t TkxFileStream::ComposeLong(const uint8_t* b) const {
  const uint32_t b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3];
  return FMotorolaOrder ? (b0 << 24 | b1 << 16 | b2 << 8 | b3)
                        : (b3 << 24 | b2 << 16 | b1 << 8 | b0);
}

uint16_t TkxFileStream::ReadWord() {
  uint8_t b[2];
  b[0] = ReadByte();
  b[1] = ReadByte();
  return ComposeWord(b);
}

// Two words composed in the byte order and joined in the same order come to the same number
// as the four bytes composed at once.
uint32_t TkxFileStream::ReadLong() {
  uint8_t b[4];
  for (uint8_t& byte : b) byte = ReadByte();
  return ComposeLong(b);
}

int32_t TkxFileStream::ReadString(std::string& s, int32_t count) {
  int32_t i = 0;
  while (!EndOfData() && i < count) {
    s[static_cast<size_t>(i)] = ReadChar();
    ++i;
  }
  return i;
}

const uint8_t* TkxFileStream::ReadSpan(uint32_t count, uint32_t& got) {
  ReadByte();  // refills the window at Position, or raises
  const int32_t first = FPosition - 1;
  const int64_t inWindow = static_cast<int64_t>(FBufferStart) + FBufferLength - first;
  got = static_cast<uint32_t>(std::min<int64_t>(inWindow, count));
  FPosition = static_cast<int32_t>(static_cast<uint32_t>(first) + got);
  return FBuffer + (first - FBufferStart);
}

void TkxFileStream::CheckReadable(uint64_t count) {
  if (count == 0) return;
  // The bytes are contiguous, so they can all be read exactly when the first and the last can.
  if (count > static_cast<uint64_t>(INT32_MAX)) RaiseOutOfBounds();
  const int64_t last = static_cast<int64_t>(FPosition) + static_cast<int64_t>(count) - 1;
  // Positions past the 32-bit range lie past the end of any file the reader handles.
  if (last > INT32_MAX || FPosition < 0 || !FStream.HasByteAt(last)) RaiseOutOfBounds();
}

void TkxFileStream::SkipBytes(uint64_t count) {
  CheckReadable(count);
  FPosition = static_cast<int32_t>(static_cast<uint32_t>(FPosition) + static_cast<uint32_t>(count));
}
