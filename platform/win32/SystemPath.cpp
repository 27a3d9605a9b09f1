#include "platform/win32/SystemPath.h"

#include <windows.h>

#include <string_view>

#include "platform/win32/ErrorText.h"
#include "platform/win32/Utf16.h"

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "\\.\" or "//./": a path that names a device on purpose.
bool SpellsDevice(const std::wstring& path) {
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == L'.' &&
         IsSeparator(path[3]);
}

// How many characters of path its root takes: "C:\" 3, "C:" 2 (the drive's current folder), "\"
// 1 (the current drive's root), "\\server\share" up to the share's end; 0 for a relative path.
size_t RootLength(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    const size_t server = path.find_first_of(L"\\/", 2);
    if (server == std::wstring::npos) return path.size();
    const size_t share = path.find_first_of(L"\\/", server + 1);
    return share == std::wstring::npos ? path.size() : share;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

// GetFullPathNameW resolves "." and "..", turns "/" into "\", and the prefix turns all of that off.
bool ResolvedByWindows(const wchar_t* path, std::wstring& full, std::string* why) {
  full.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path, static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      if (why != nullptr) *why = ErrorText(GetLastError());
      return false;
    }
    if (length < full.size()) {
      full.resize(length);
      return true;
    }
    full.assign(length, L'\0');  // the size it needs, its closing NUL included
  }
}

// The absolute form of path. Windows resolves only the root and the part up to the last "." or
// "..": it would also take a name such as "con.jpg" or "aux .jpg" for a device and trim the dot
// of a folder "Photos." that WSL or Samba made, so the names after that part are appended as
// they are spelled, and each names the entry that a listing gave. The part resolved is ended in
// place for the system call and restored, as a photo's path is converted at every read and a
// copy would cost a heap block each time.
bool AbsoluteForm(std::wstring& path, std::wstring& full, std::string* why) {
  if (StartsWith(path, L"\\\\?\\")) {  // already in the system's own form
    full = path;
    return true;
  }
  if (SpellsDevice(path)) return ResolvedByWindows(path.c_str(), full, why);
  size_t resolvedEnd = RootLength(path);
  for (size_t start = resolvedEnd; start < path.size();) {
    size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring_view name(path.data() + start, end - start);
    if (name == L"." || name == L"..") resolvedEnd = end;
    start = end + 1;
  }
  bool resolved;
  if (resolvedEnd == 0) {
    resolved = ResolvedByWindows(L".", full, why);
  } else if (resolvedEnd == path.size()) {
    resolved = ResolvedByWindows(path.c_str(), full, why);
  } else {
    const wchar_t kept = path[resolvedEnd];
    path[resolvedEnd] = L'\0';
    resolved = ResolvedByWindows(path.c_str(), full, why);
    path[resolvedEnd] = kept;
  }
  if (!resolved) return false;
  if (StartsWith(full, L"\\\\.\\")) {
    if (why != nullptr) *why = "the path names a device";
    return false;
  }
  for (size_t start = resolvedEnd; start < path.size();) {
    size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = path.size();
    if (end > start) {
      if (full.back() != L'\\') full += L'\\';
      full.append(path, start, end - start);
    }
    start = end + 1;
  }
  if (IsSeparator(path.back()) && full.back() != L'\\') full += L'\\';
  return true;
}

// The exact UTF-16 of path; false for an empty path and for one that is not valid UTF-8.
bool ToExactUtf16(const std::string& path, std::wstring& wide, std::string* why) {
  if (!path.empty() && Utf8ToUtf16Exact(path, wide)) return true;
  if (why != nullptr) *why = path.empty() ? "no path given" : "the name is not valid Unicode";
  return false;
}

}  // namespace

bool ToSystemPath(const std::string& path, std::wstring& wide, std::string* why) {
  wide.clear();
  std::wstring plain, full;
  if (!ToExactUtf16(path, plain, why) || !AbsoluteForm(plain, full, why)) return false;
  if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\")) {
    wide = std::move(full);  // the system's own form, or a device, which has no long form
  } else if (StartsWith(full, L"\\\\")) {
    wide.reserve(full.size() + 6);
    wide.append(L"\\\\?\\UNC\\").append(full, 2);
  } else {
    wide.reserve(full.size() + 4);
    wide.append(L"\\\\?\\").append(full);
  }
  return true;
}

bool ToFullPath(const std::string& path, std::wstring& full, std::string* why) {
  full.clear();
  std::wstring plain;
  return ToExactUtf16(path, plain, why) && AbsoluteForm(plain, full, why);
}
