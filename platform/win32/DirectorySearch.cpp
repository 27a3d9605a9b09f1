#include "platform/win32/DirectorySearch.h"

#include "platform/win32/ErrorText.h"
#include "platform/win32/Scoped.h"

namespace {

bool EndedNormally(DWORD error, std::string* why) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return true;
  if (why != nullptr) *why = ErrorText(error);
  return false;
}

}  // namespace

bool SearchDirectory(const std::wstring& pattern, bool limitToDirectories,
                     const std::function<void(const WIN32_FIND_DATAW&)>& onEntry,
                     std::string* why) {
  WIN32_FIND_DATAW data;
  // The basic level (Windows 7 and later) leaves out the short names; large fetches cut the
  // round trips of big folders and network shares.
  TScopedFindHandle search(
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                       limitToDirectories ? FindExSearchLimitToDirectories : FindExSearchNameMatch,
                       nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!search.Valid()) return EndedNormally(GetLastError(), why);
  do {
    onEntry(data);
  } while (FindNextFileW(search.Get(), &data));
  return EndedNormally(GetLastError(), why);
}
