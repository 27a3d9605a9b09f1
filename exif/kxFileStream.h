// TkxFileStream: reads one file through a 1024-byte buffer at a logical position of its own and
// composes 16- and 32-bit numbers in either byte order. Knows nothing of JPEG or EXIF. A read
// the file cannot serve raises Exception("Out of bounds"); the reader itself catches nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileStream.h"

class TkxFileStream {
 public:
  // Opens the file (EFOpenError when it cannot be opened) and fills the buffer from its start.
  TkxFileStream(const std::string& fileName, uint16_t mode);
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
  uint8_t ReadByte() { return ReadByteAt(FPosition); }
  char ReadChar() { return static_cast<char>(ReadByte()); }
  uint16_t ReadWord();
  uint32_t ReadLong();
  // Overwrites s[0..count) with the next bytes; s must hold count bytes. Returns the number
  // stored: 0 at once when the buffer is empty on entry.
  int32_t ReadString(std::string& s, int32_t count);

  // The next count bytes into dest, as count calls of ReadByte would read them, but copied a
  // buffer window at a time. On a failure the bytes before it are stored and Position stays at
  // the failing byte.
  void ReadBytes(uint8_t* dest, uint32_t count);
  // Moves past the next count bytes, failing exactly when reading them would fail.
  void SkipBytes(uint64_t count);

  // Two or four bytes as one number in the current byte order: the one place where bytes
  // become numbers.
  uint16_t ComposeWord(const uint8_t* bytes) const;
  uint32_t ComposeLong(const uint8_t* bytes) const;

  const std::string& FileName() const { return FFileName; }
  int32_t Position() const { return FPosition; }
  int32_t BufferStart() const { return FBufferStart; }
  int32_t BufferLength() const { return FBufferLength; }
  bool MotorolaOrder() const { return FMotorolaOrder; }
  void SetMotorolaOrder(bool motorola) { FMotorolaOrder = motorola; }
  // The file's size when it was opened; an upper bound for what any read can deliver.
  int64_t FileSize() const { return FStream->Size(); }

  static constexpr int32_t BufferSize = 1024;

 private:
  std::string FFileName;
  std::unique_ptr<TFileStream> FStream;
  uint8_t FBuffer[BufferSize];
  int32_t FBufferStart = 0;
  int32_t FBufferLength = 0;
  int32_t FPosition = 0;
  bool FMotorolaOrder = true;
};

// The reader's one error for reads the file cannot serve.
[[noreturn]] void RaiseOutOfBounds();
