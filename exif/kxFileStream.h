// TkxFileStream: reads a byte source (a file, or bytes in memory) through a 1024-byte buffer at
// a logical position of its own and composes 16- and 32-bit numbers in either byte order. Knows
// nothing of JPEG or EXIF. A read the source cannot serve raises Exception("Out of bounds"); the
// reader itself catches nothing. The buffer is a window on the bytes the source holds, so no
// byte is copied to fill it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ByteSource.h"

// The reader's one error for reads the file cannot serve.
[[noreturn]] void RaiseOutOfBounds();

class TkxFileStream {
 public:
  // Reads source, which outlives the reader, and fills the buffer from its start.
  explicit TkxFileStream(TByteSource& source);
  virtual ~TkxFileStream();
  TkxFileStream(const TkxFileStream&) = delete;
  TkxFileStream& operator=(const TkxFileStream&) = delete;

  // Every move of the position from outside goes through here, so a subclass can test it.
  virtual void SetPosition(int32_t value);

  bool InBuffer(int32_t pos) const;
  // Refills the buffer at pos unless it holds pos already.
  void LoadBuffer(int32_t pos);
  // True when the last refill read nothing (also for an empty file); not about Position.
  bool EndOfData() const { return FBufferLength == 0; }

  uint8_t ReadByteAt(int32_t pos);
  // The reads below take their bytes straight from the window when it holds them all, and
  // otherwise a byte at a time through ReadByteAt, which refills or raises: the same bytes and
  // the same error either way.
  uint8_t ReadByte() {
    if (const uint8_t* b = ReadHeld(1)) return b[0];
    return ReadByteAt(FPosition);
  }
  char ReadChar() { return static_cast<char>(ReadByte()); }
  uint16_t ReadWord() {
    if (const uint8_t* b = ReadHeld(2)) return ComposeWord(b);
    return ReadWordByBytes();
  }
  uint32_t ReadLong() {
    if (const uint8_t* b = ReadHeld(4)) return ComposeLong(b);
    return ReadLongByBytes();
  }
  // Overwrites s[0..count) with the next bytes; s must hold count bytes. Returns the number
  // stored: 0 at once when the buffer is empty on entry.
  int32_t ReadString(std::string& s, int32_t count);

  // The next bytes as they lie in the buffer, without a copy: the first as ReadByte reads it
  // (refilling the buffer at Position, or raising), then as many of the next count - 1 as the
  // buffer holds after it. Stores their number in got (1 to count; count at least 1), moves
  // Position past them and returns where they lie, valid until the next read.
  const uint8_t* ReadSpan(uint32_t count, uint32_t& got);
  // The next count bytes when the window holds them all, Position moved past them; nullptr,
  // Position unchanged, when it does not.
  const uint8_t* ReadHeld(int32_t count) {
    const int64_t at = static_cast<int64_t>(FPosition) - FBufferStart;
    if (at < 0 || at + count > FBufferLength) return nullptr;
    Advance(static_cast<uint32_t>(count));
    return FBuffer + at;
  }
  // True exactly when the next count bytes can be read, reading none.
  bool CanRead(uint64_t count) {
    if (count == 0) return true;
    // The bytes are contiguous, so they can all be read exactly when the first and the last
    // can. Positions past the 32-bit range lie past the end of any file the reader handles.
    if (count > static_cast<uint64_t>(INT32_MAX)) return false;
    const int64_t last = static_cast<int64_t>(FPosition) + static_cast<int64_t>(count) - 1;
    if (last > INT32_MAX || FPosition < 0) return false;
    const int64_t windowEnd = static_cast<int64_t>(FBufferStart) + FBufferLength;
    return (FPosition >= FBufferStart && last < windowEnd) || FSource.HasByteAt(last);
  }
  // Raises "Out of bounds" exactly when reading the next count bytes would, reading none.
  void CheckReadable(uint64_t count) {
    if (!CanRead(count)) RaiseOutOfBounds();
  }
  // Moves past the next count bytes without reading them, failing exactly when reading them
  // would fail; Position stays where it was on a failure.
  void SkipBytes(uint64_t count) {
    CheckReadable(count);
    Advance(static_cast<uint32_t>(count));
  }

  // Two or four bytes as one number in the current byte order: the one place where bytes
  // become numbers.
  // Each byte is widened before it is shifted; the host's byte order never matters.
  uint16_t ComposeWord(const uint8_t* b) const {
    return FMotorolaOrder ? static_cast<uint16_t>(b[0] << 8 | b[1])
                          : static_cast<uint16_t>(b[1] << 8 | b[0]);
  }
  uint32_t ComposeLong(const uint8_t* b) const {
    const uint32_t b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3];
    return FMotorolaOrder ? (b0 << 24 | b1 << 16 | b2 << 8 | b3)
                          : (b3 << 24 | b2 << 16 | b1 << 8 | b0);
  }

  int32_t Position() const { return FPosition; }
  int32_t BufferStart() const { return FBufferStart; }
  int32_t BufferLength() const { return FBufferLength; }
  bool MotorolaOrder() const { return FMotorolaOrder; }
  void SetMotorolaOrder(bool motorola) { FMotorolaOrder = motorola; }
  static constexpr int32_t BufferSize = 1024;

 private:
  // Position moves on with the same 32-bit wrap-around as a byte read's.
  void Advance(uint32_t count) {
    FPosition = static_cast<int32_t>(static_cast<uint32_t>(FPosition) + count);
  }
  uint16_t ReadWordByBytes();
  uint32_t ReadLongByBytes();

  TByteSource& FSource;
  // The buffer's BufferLength bytes, inside the source's own.
  const uint8_t* FBuffer = nullptr;
  int32_t FBufferStart = 0;
  int32_t FBufferLength = 0;
  int32_t FPosition = 0;
  bool FMotorolaOrder = true;
};
