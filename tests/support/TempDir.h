// A temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/JpegBuilder.h"

class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // The folder's path as UTF-8, ending in the platform's separator.
  const std::string& Path() const { return FPath; }
  // Writes a file into the folder and returns its full path (UTF-8).
  std::string Write(const std::string& name, const TBytes& bytes) const;
  // The names in the folder, sorted.
  std::vector<std::string> Names() const;
  TBytes Read(const std::string& name) const;

 private:
  std::string FPath;
};

// A UTF-8 path as a filesystem path, whatever the system's code page.
std::filesystem::path FsPath(const std::string& utf8);
