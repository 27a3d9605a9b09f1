#include <windows.h>

#include "platform/NewFileBackend.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/SystemPath.h"

namespace {

// WriteFile takes a 32-bit count: a larger write goes in parts of this size.
constexpr size_t MaxWriteChunk = size_t{1} << 30;

HANDLE HandleOf(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Stores the text of code in *why and gives false, for a failing call's return.
bool Fail(DWORD code, std::string* why) {
  if (why != nullptr) *why = ErrorText(code);
  return false;
}

}  // namespace

namespace NewFileBackend {

TCreateResult Create(const std::string& path, const TKeptAttributes& kept, intptr_t& handle,
                     std::string* why) {
  std::wstring systemPath;
  if (!ToSystemPath(path, systemPath, why)) return TCreateResult::Failed;
  // CREATE_NEW refuses a name that exists; readers may look at the file while it grows.
  const HANDLE file =
      CreateFileW(systemPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                  kept && *kept != 0 ? *kept : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    Fail(error, why);
    return error == ERROR_FILE_EXISTS ? TCreateResult::NameExists : TCreateResult::Failed;
  }
  handle = reinterpret_cast<intptr_t>(file);
  return TCreateResult::Created;
}

bool Write(intptr_t handle, const char* data, size_t size, size_t& written, std::string* why) {
  DWORD count = 0;
  if (!WriteFile(HandleOf(handle), data,
                 static_cast<DWORD>(size < MaxWriteChunk ? size : MaxWriteChunk), &count, nullptr))
    return Fail(GetLastError(), why);
  written = count;
  return true;
}

std::string WroteNothingReason() { return ErrorText(ERROR_DISK_FULL); }

bool Flush(intptr_t handle, std::string* why) {
  return FlushFileBuffers(HandleOf(handle)) != 0 || Fail(GetLastError(), why);
}

bool Close(intptr_t handle, std::string* why) {
  return CloseHandle(HandleOf(handle)) != 0 || Fail(GetLastError(), why);
}

// NTFS journals a new entry with the file's own metadata, which FlushFileBuffers forces out, and
// a rename over a file is made with MOVEFILE_WRITE_THROUGH: the folder needs nothing more.
bool SyncFolder(const std::string&, std::string*) { return true; }

}  // namespace NewFileBackend
