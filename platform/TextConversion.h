// Checks and conversions of text read from files: whether it is UTF-8, and text that older
// programs wrote in the system's legacy ("ANSI") code page. The UTF-8/UTF-16 conversions of the
// Windows edge are in platform/win32/Utf16.h.
#pragma once

#include <string>
#include <string_view>

// True for the bytes that continue a UTF-8 sequence (10xxxxxx), which never start a character.
inline bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// True when text is well-formed UTF-8: no overlong forms, UTF-16 surrogates or code points past
// U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Text in the system's legacy code page as UTF-8. Only Windows has such a code page; elsewhere
// the bytes are returned as they are.
std::string LegacyTextToUtf8(const std::string& text);
