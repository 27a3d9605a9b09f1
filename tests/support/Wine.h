// Whether a Windows test runs under Wine, for the few checks where Wine is known to differ from
// Windows and the test shows what Wine can.
#pragma once

#include <windows.h>

inline bool RunsUnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}
