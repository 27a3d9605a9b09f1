#include "exif/kxFileStream.h"

#include <algorithm>

#include "platform/Exception.h"

void RaiseOutOfBounds() { throw Exception("Out of bounds"); }

TkxFileStream::TkxFileStream(TByteSource& source) : FSource(source) {
  FBufferLength = FSource.View(0, BufferSize, FBuffer);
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
  FBufferLength = FSource.View(pos, BufferSize, FBuffer);
}

uint8_t TkxFileStream::ReadByteAt(int32_t pos) {
  LoadBuffer(pos);
  if (!InBuffer(pos)) RaiseOutOfBounds();
  const uint8_t b = FBuffer[pos - FBufferStart];
  FPosition = static_cast<int32_t>(static_cast<uint32_t>(pos) + 1u);
  return b;
}

// A number whose bytes the window does not hold: the window is refilled at Position, as a read
// of the first byte would; when it then holds them all they are composed at once, and
// otherwise (the window ends inside the number) each byte is read on its own.
uint16_t TkxFileStream::ReadWordByBytes() {
  LoadBuffer(FPosition);
  if (const uint8_t* held = ReadHeld(2)) return ComposeWord(held);
  uint8_t b[2];
  for (uint8_t& byte : b) byte = ReadByteAt(FPosition);
  return ComposeWord(b);
}

uint32_t TkxFileStream::ReadLongByBytes() {
  LoadBuffer(FPosition);
  if (const uint8_t* held = ReadHeld(4)) return ComposeLong(held);
  uint8_t b[4];
  for (uint8_t& byte : b) byte = ReadByteAt(FPosition);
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
