// UTF-8 inside, UTF-16 at the Windows edge: the two conversions every Win32 call site uses.
#pragma once

#include <string>

std::wstring Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::wstring& text);
