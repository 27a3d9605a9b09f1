#include "platform/FileNames.h"

#include <windows.h>

#include <string>

#include "platform/win32/Utf16.h"

// NTFS and FAT compare names ordinally with upper-casing, which is what CompareStringOrdinal
// with bIgnoreCase does.
int CompareFileNames(std::string_view a, std::string_view b) {
  const std::wstring wa = Utf8ToUtf16(std::string(a));
  const std::wstring wb = Utf8ToUtf16(std::string(b));
  const int result = CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(),
                                          static_cast<int>(wb.size()), TRUE);
  if (result == CSTR_LESS_THAN) return -1;
  if (result == CSTR_GREATER_THAN) return 1;
  return 0;
}
