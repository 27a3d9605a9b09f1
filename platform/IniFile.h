// TIniFile: a settings file in the Windows profile format ("[Section]" lines, then "Key=Value"
// lines), read and written one key at a time. Every call reads the file afresh; every write
// replaces the file atomically and changes nothing but its own key's line.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/Exception.h"

// Raised by a write that cannot be made: "Unable to write to %s", %s the file's path.
class EIniFileException : public Exception {
 public:
  explicit EIniFileException(const std::string& fileName)
      : Exception("Unable to write to " + fileName) {}
};

class TIniFile {
 public:
  // The longest value a read returns, in bytes; longer values are cut.
  static constexpr size_t MaxValueLength = 2047;

  explicit TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}
  const std::string& FileName() const { return FFileName; }

  // Section and key names are matched without regard to case (first section and first key of
  // that name). The value is the text after the key's first "=", blanks around it trimmed and
  // one pair of enclosing quotes removed, cut to MaxValueLength bytes. A missing or unreadable
  // file, section or key gives def. Reads never raise.
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& def) const;
  // The value as a 32-bit integer: "0x"/"0X" at the start of a value longer than two
  // characters reads as "$"; then an optionally signed decimal number, or hexadecimal digits
  // after "$", "x" or "X" taken as a signed 32-bit value. Anything else gives def.
  int32_t ReadInteger(const std::string& section, const std::string& ident, int32_t def) const;
  // The value read as an integer with the default 0 or 1; true when not 0.
  bool ReadBool(const std::string& section, const std::string& ident, bool def) const;

  // Sets one key: its value is replaced where it stands, or the key is added at the end of its
  // section, or the section (and the file) is added. Every other byte of the file stays as it
  // was. Raises EIniFileException, and leaves the file as it was, when the file cannot be read
  // or replaced (read-only file, folder without write access) or when the names or the value
  // cannot be stored on one line.
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  // Written in decimal, with a "-" when negative.
  void WriteInteger(const std::string& section, const std::string& ident, int32_t value);
  // Written as "1" or "0".
  void WriteBool(const std::string& section, const std::string& ident, bool value);

 private:
  std::string FFileName;
};
