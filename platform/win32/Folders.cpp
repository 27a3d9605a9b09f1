#include "platform/Folders.h"

#include <windows.h>

#include "platform/win32/Scoped.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/Utf16.h"

namespace {

// A directory that is no reparse point: symbolic links, junctions and mounted volumes all are.
bool IsPlainFolderAttr(DWORD attr) {
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attr & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
  std::wstring full;
  return ToFullPath(path, full) ? SystemNameToUtf8(full) : std::string();
}

bool IsAbsolutePath(std::string_view path) {
  const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 3 && path[1] == ':' && isSeparator(path[2])) {
    const char drive = path[0];
    return (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  }
  return path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]);
}

void ListPlainSubFolders(const std::string& folder,
                         const std::function<void(const std::string& name)>& onFolder) {
  std::wstring pattern;
  if (!ToSystemPath(folder + "*", pattern)) return;
  WIN32_FIND_DATAW data;
  TScopedFindHandle search(FindFirstFileW(pattern.c_str(), &data));
  if (!search.Valid()) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (IsPlainFolderAttr(data.dwFileAttributes)) onFolder(SystemNameToUtf8(name));
  } while (FindNextFileW(search.Get(), &data));
}

bool IsPlainSubFolder(const std::string& folder, const std::string& name) {
  std::wstring path;
  return ToSystemPath(folder + name, path) && IsPlainFolderAttr(GetFileAttributesW(path.c_str()));
}
