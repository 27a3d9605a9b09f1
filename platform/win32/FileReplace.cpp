#include "platform/FileReplace.h"

#include <windows.h>

#include "platform/FileReplaceSystem.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/Scoped.h"
#include "platform/win32/Utf16.h"

namespace {

// Stores the text of code in *why and gives false, for a failing call's return.
bool Fail(DWORD code, std::string* why) {
  if (why != nullptr) *why = ErrorText(code);
  return false;
}

HANDLE HandleOf(intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

TReadResult ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  const TScopedFileHandle file(CreateFileW(Utf8ToUtf16(path).c_str(), GENERIC_READ,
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

namespace FileReplaceSystem {

bool CheckTarget(const std::string& path, TTarget& target, std::string* why) {
  const std::wstring wide = Utf8ToUtf16(path);
  const DWORD attr = GetFileAttributesW(wide.c_str());
  target.Exists = attr != INVALID_FILE_ATTRIBUTES;
  if (!target.Exists) return true;
  target.Kept = attr & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  // The target may be replaced only when it could be written in place: not read-only, not a
  // folder, not denied to us by its access rights or by another program holding it open.
  if ((attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
    return Fail(ERROR_ACCESS_DENIED, why);
  const TScopedFileHandle probe(CreateFileW(
      wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return probe.Valid() || Fail(GetLastError(), why);
}

TTempFile::~TTempFile() { Close(nullptr); }

bool TTempFile::Create(const std::string& path, const TTarget& target, std::string* why) {
  const DWORD attributes = target.Kept != 0 ? target.Kept : FILE_ATTRIBUTE_NORMAL;
  for (int n = 0; n < 100; ++n) {
    FPath = path + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(n) + ".tmp";
    TScopedFileHandle file(CreateFileW(Utf8ToUtf16(FPath).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, attributes, nullptr));
    if (file.Valid()) {
      FHandle = reinterpret_cast<intptr_t>(file.Release());
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return Fail(GetLastError(), why);
}

bool TTempFile::WriteAll(const char* data, size_t size, std::string* why) {
  while (size > 0) {
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(HandleOf(FHandle), data, chunk, &written, nullptr))
      return Fail(GetLastError(), why);
    if (written == 0) return Fail(ERROR_DISK_FULL, why);
    data += written;
    size -= written;
  }
  return true;
}

bool TTempFile::Flush(std::string* why) {
  return FlushFileBuffers(HandleOf(FHandle)) != 0 || Fail(GetLastError(), why);
}

bool TTempFile::Close(std::string* why) {
  if (FHandle == -1) return true;
  const HANDLE handle = HandleOf(FHandle);
  FHandle = -1;
  return CloseHandle(handle) != 0 || Fail(GetLastError(), why);
}

bool RenameOver(const std::string& from, const std::string& to, std::string* why) {
  // Write-through: the call returns once the rename is on the disk.
  return MoveFileExW(Utf8ToUtf16(from).c_str(), Utf8ToUtf16(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
         Fail(GetLastError(), why);
}

void Remove(const std::string& path) { DeleteFileW(Utf8ToUtf16(path).c_str()); }

}  // namespace FileReplaceSystem
