#include "platform/FileNames.h"

#include <windows.h>

#include "platform/TextConversion.h"
#include "platform/win32/Utf16.h"

int CompareFileNames(std::string_view a, std::string_view b) {
  std::wstring wideA, wideB;
  const bool validA = Utf8ToUtf16Exact(std::string(a), wideA);
  const bool validB = Utf8ToUtf16Exact(std::string(b), wideB);
  if (!validA || !validB) {
    if (validA != validB) return validA ? -1 : 1;
    return a.compare(b);
  }
  // The file system's own comparison: each UTF-16 unit upper-cased by the system's table.
  const int order = CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                         static_cast<int>(wideB.size()), TRUE);
  return order - CSTR_EQUAL;
}

std::string FileNameFromText(const std::string& text) {
  std::wstring ignored;
  if (Utf8ToUtf16Exact(text, ignored)) return text;
  return LegacyTextToUtf8(text);
}
