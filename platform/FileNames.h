// File names as this system tells them apart and spells them. Windows compares names ordinally
// with letter case ignored (CompareStringOrdinal); POSIX systems compare bytes, case counting.
#pragma once

#include <string>
#include <string_view>

// Orders two names or paths as the file system compares them: below, at or above zero. On
// Windows a text that is not valid UTF-8 names no file; such texts come after all others, in
// byte order, so the order stays strict.
int CompareFileNames(std::string_view a, std::string_view b);

// True when a and b name the same entry of a folder.
inline bool SameFileName(std::string_view a, std::string_view b) {
  return CompareFileNames(a, b) == 0;
}

// The order of CompareFileNames, for sorted containers of names.
struct TFileNameLess {
  bool operator()(std::string_view a, std::string_view b) const {
    return CompareFileNames(a, b) < 0;
  }
};

// The UTF-8 of the file name that text read from a file (an EXIF value) gives. Valid UTF-8
// stays as it is. Other bytes are, on Windows, read in the system's ANSI code page, as an ANSI
// program names its files; elsewhere they stay as they are, as the file system takes them.
std::string FileNameFromText(const std::string& text);
