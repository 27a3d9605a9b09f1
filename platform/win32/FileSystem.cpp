#include "platform/FileSystem.h"

#include <windows.h>

#include "platform/Wildcard.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/Scoped.h"
#include "platform/win32/Utf16.h"

namespace {

class Win32FileServices final : public TFileServices {
 public:
  void FindFiles(const std::string& pattern, uint32_t attr,
                 const std::function<void(const TSearchRec&)>& onEntry) override {
    WIN32_FIND_DATAW data;
    const TScopedFindHandle search(FindFirstFileW(Utf8ToUtf16(pattern).c_str(), &data));
    if (!search.Valid()) return;
    do {
      const TSearchRec rec{Utf16ToUtf8(data.cFileName), data.dwFileAttributes};
      if (PassesAttributeFilter(rec.Attr, attr)) onEntry(rec);
    } while (FindNextFileW(search.Get(), &data));
  }

  bool RenameFile(const std::string& oldPath, const std::string& newPath,
                  std::string* why) override {
    // Without MOVEFILE_REPLACE_EXISTING, MoveFileW refuses a new name that exists.
    if (MoveFileW(Utf8ToUtf16(oldPath).c_str(), Utf8ToUtf16(newPath).c_str()) != 0) return true;
    if (why != nullptr) *why = ErrorText(GetLastError());
    return false;
  }

  bool EntryExists(const std::string& path) override { return ::EntryExists(path); }
};

}  // namespace

TFileServices& SystemFileServices() {
  static Win32FileServices services;
  return services;
}

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) {
      path.resize(length);
      return Utf16ToUtf8(path);
    }
    path.resize(path.size() * 2);
  }
}

bool DirectoryExists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attr = GetFileAttributesW(Utf8ToUtf16(path).c_str());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool EntryExists(const std::string& path) {
  return !path.empty() && GetFileAttributesW(Utf8ToUtf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
