#include "platform/TextConversion.h"

#include <windows.h>

#include "platform/win32/Utf16.h"

std::string LegacyTextToUtf8(const std::string& text) {
  if (text.empty()) return std::string();
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return text;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  // The system's conversion gives whole characters: the exact spelling of what it read.
  return SystemNameToUtf8(wide);
}
