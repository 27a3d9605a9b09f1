// The system's text for a GetLastError() code, as the Windows backend reports its failures.
#pragma once

#include <windows.h>

#include <string>

std::string ErrorText(DWORD code);
