// Names as the platform compares them: byte for byte on POSIX, ordinal and without regard to
// letter case on Windows. The planned rename orders its photos and finds its clashes by it.
#pragma once

#include <string_view>

// Below 0, 0 or above 0 as a comes before, equals or comes after b.
int CompareFileNames(std::string_view a, std::string_view b);

// The ordering of CompareFileNames, for sets and maps of names.
struct TFileNameLess {
  bool operator()(std::string_view a, std::string_view b) const {
    return CompareFileNames(a, b) < 0;
  }
};
