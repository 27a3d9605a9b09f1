// Helpers of the settings tests: settings files as text, the platform's line ending, read-only
// files, and the file fault hook (tests/support/FileFaults.h) that the saves are failed with.
#pragma once

#include <filesystem>
#include <string>

#include "platform/FileReplace.h"
#include "platform/FileSystem.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"

// The line ending that a write gives a new file.
#ifdef _WIN32
inline const std::string Eol = "\r\n";
#else
inline const std::string Eol = "\n";
#endif

inline void WriteText(const TTempDir& dir, const std::string& name, const std::string& text) {
  dir.Write(name, BytesOf(text));
}

inline std::string ReadText(const TTempDir& dir, const std::string& name) {
  const TBytes bytes = dir.Read(name);
  return std::string(bytes.begin(), bytes.end());
}

// Makes a file read-only, or writable again (so the temporary folder can be removed).
inline void SetReadOnly(const std::string& path, bool readOnly) {
  using std::filesystem::perms;
  std::filesystem::permissions(
      FsPath(path), perms::owner_write | perms::group_write | perms::others_write,
      readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}
