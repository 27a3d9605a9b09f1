// Conversions of text that older programs wrote in the system's legacy ("ANSI") code page. The
// UTF-8/UTF-16 conversions of the Windows edge are in platform/win32/Utf16.h.
#pragma once

#include <string>

// Text in the system's legacy code page as UTF-8. Only Windows has such a code page; elsewhere
// the bytes are returned as they are.
std::string LegacyTextToUtf8(const std::string& text);
