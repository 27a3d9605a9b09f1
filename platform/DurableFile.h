// A file written so that what was flushed survives a crash or a power cut: created new (never
// replacing a file), written, and forced to the disk with its folder entry. The rename record
// uses it; the order of the steps is kept here, the backends only make the system calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TDurableFile {
 public:
  TDurableFile() = default;
  ~TDurableFile();
  TDurableFile(const TDurableFile&) = delete;
  TDurableFile& operator=(const TDurableFile&) = delete;

  // Creates path, which must not exist, and writes bytes to it, then forces file and folder
  // entry to the disk. False, with the system's reason in why, when any step fails.
  bool Create(const std::string& path, std::string_view bytes, std::string& why);
  // Writes bytes at the end of the file and forces them to the disk.
  bool Append(std::string_view bytes, std::string& why);

 private:
  bool WriteAndFlush(std::string_view bytes, std::string& why);

  intptr_t FHandle = -1;
};
