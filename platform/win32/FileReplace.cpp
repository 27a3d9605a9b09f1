#include "platform/FileReplace.h"

#include <windows.h>

#include "platform/FileReplaceBackend.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/HeldRetry.h"
#include "platform/win32/Scoped.h"
#include "platform/win32/SystemPath.h"

namespace {

// Stores the text of code in *why and gives false, for a failing call's return.
bool Fail(DWORD code, std::string* why) {
  if (why != nullptr) *why = ErrorText(code);
  return false;
}

// A virus scanner or an indexer that opens the new file for a moment fails the replace with a
// sharing violation or, the file being open for deletion, access denied: the replace is tried
// again, 20 times in all over about a second.
constexpr int ReplaceAttempts = 20;

bool IsHeldForAMoment(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

// What a file that replaces another takes over from it.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

TReadResult ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  std::wstring systemPath;
  if (!ToSystemPath(path, systemPath)) return TReadResult::Failed;
  const TScopedFileHandle file(CreateFileW(systemPath.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TReadResult::Missing
                                                                          : TReadResult::Failed;
  }
  char buffer[65536];
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr)) {
      content.clear();
      return TReadResult::Failed;
    }
    if (count == 0) return TReadResult::Read;
    content.append(buffer, count);
  }
}

namespace FileReplaceBackend {

bool CheckTarget(const std::string& path, TTarget& target, std::string* why) {
  std::wstring systemPath;
  if (!ToSystemPath(path, systemPath, why)) return false;
  const DWORD attr = GetFileAttributesW(systemPath.c_str());
  target.Exists = attr != INVALID_FILE_ATTRIBUTES;
  if (!target.Exists) return true;
  target.Kept = attr & KeptAttributes;
  // The target may be replaced only when it could be written in place: not read-only, not a
  // folder, not denied to us by its access rights or by another program holding it open.
  if ((attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
    return Fail(ERROR_ACCESS_DENIED, why);
  const TScopedFileHandle probe(CreateFileW(
      systemPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return probe.Valid() || Fail(GetLastError(), why);
}

uint32_t ProcessId() { return GetCurrentProcessId(); }

bool RenameOver(const std::string& from, const std::string& to, std::string* why) {
  std::wstring systemFrom, systemTo;
  if (!ToSystemPath(from, systemFrom, why) || !ToSystemPath(to, systemTo, why)) return false;
  // Write-through: the call returns once the rename is on the disk.
  const DWORD error = RetryWhileHeld(ReplaceAttempts, IsHeldForAMoment, [&] {
    return MoveFileExW(systemFrom.c_str(), systemTo.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  });
  return error == ERROR_SUCCESS || Fail(error, why);
}

void Remove(const std::string& path) {
  std::wstring systemPath;
  if (ToSystemPath(path, systemPath)) DeleteFileW(systemPath.c_str());
}

}  // namespace FileReplaceBackend
