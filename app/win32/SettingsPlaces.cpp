#include "app/win32/SettingsPlaces.h"

#include <windows.h>

// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/win32/Scoped.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/Utf16.h"

std::string TWin32SettingsPlaces::ExecutableFolder() { return FolderOf(ExecutablePath()); }

// The one sure test is to try: a new file, removed again by the system as it is closed. Access
// rights, a read-only medium and Program Files without a VirtualStore all refuse it alike.
bool TWin32SettingsPlaces::CanCreateFileIn(const std::string& folder) {
  std::wstring probe;
  if (!ToSystemPath(folder + "~Zorvane-" + std::to_string(GetCurrentProcessId()) + ".tmp", probe))
    return false;
  const TScopedFileHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                           nullptr));
  return file.Valid();
}

namespace {

// The folder the shell knows as the user's local application data; empty when it gives none.
std::wstring KnownLocalAppData() {
  wchar_t* path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path)))
    folder = path;
  CoTaskMemFree(path);  // owed even when the call fails
  return folder;
}

// %LOCALAPPDATA%, which a user or a script may have changed; empty when it is not set.
std::wstring LocalAppDataVariable() {
  const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (size == 0) return std::wstring();
  std::wstring folder(size, L'\0');
  folder.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", folder.data(), size));
  return folder;
}

}  // namespace

std::string TWin32SettingsPlaces::LocalAppDataFolder() {
  std::wstring folder = KnownLocalAppData();
  if (folder.empty()) folder = LocalAppDataVariable();
  if (folder.empty()) return std::string();
  if (folder.back() != L'\\') folder += L'\\';
  return SystemNameToUtf8(folder);
}

bool TWin32SettingsPlaces::CreateFolder(const std::string& folder) {
  std::wstring systemPath;
  if (ToSystemPath(folder, systemPath)) CreateDirectoryW(systemPath.c_str(), nullptr);
  return DirectoryExists(folder);
}
