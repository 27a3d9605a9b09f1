#include "platform/win32/SystemPath.h"

#include <windows.h>

#include "platform/win32/ErrorText.h"
#include "platform/win32/Utf16.h"

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

// GetFullPathNameW resolves "." and "..", turns "/" into "\" and trims what Windows trims, so the
// prefixed path names what the plain one named; the prefix itself turns all of that off.
bool FullPath(const std::wstring& path, std::wstring& full) {
  full.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return false;
    if (length < full.size()) {
      full.resize(length);
      return true;
    }
    full.assign(length, L'\0');  // the size it needs, its closing NUL included
  }
}

// The exact UTF-16 of path; false for an empty path and for one that is not valid UTF-8.
bool ToExactUtf16(const std::string& path, std::wstring& wide, std::string* why) {
  if (!path.empty() && Utf8ToUtf16Exact(path, wide)) return true;
  if (why != nullptr) *why = path.empty() ? "no path given" : "the name is not valid Unicode";
  return false;
}

bool FullPathOrReason(const std::wstring& path, std::wstring& full, std::string* why) {
  if (FullPath(path, full)) return true;
  if (why != nullptr) *why = ErrorText(GetLastError());
  return false;
}

}  // namespace

bool ToSystemPath(const std::string& path, std::wstring& wide, std::string* why) {
  wide.clear();
  std::wstring plain;
  if (!ToExactUtf16(path, plain, why)) return false;
  if (StartsWith(plain, L"\\\\?\\")) {  // already in the system's own form
    wide = std::move(plain);
    return true;
  }
  std::wstring full;
  if (!FullPathOrReason(plain, full, why)) return false;
  if (StartsWith(full, L"\\\\.\\")) {
    wide = std::move(full);  // a device, which has no long form
  } else if (StartsWith(full, L"\\\\")) {
    wide = L"\\\\?\\UNC\\" + full.substr(2);
  } else {
    wide = L"\\\\?\\" + full;
  }
  return true;
}

bool ToFullPath(const std::string& path, std::wstring& full, std::string* why) {
  full.clear();
  std::wstring plain;
  return ToExactUtf16(path, plain, why) && FullPathOrReason(plain, full, why);
}
