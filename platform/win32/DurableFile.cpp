#include <windows.h>

#include "platform/DurableFileSystem.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/Utf16.h"

int DurableCreate(const std::string& path, intptr_t& handle) {
  // CREATE_NEW refuses a name that exists; readers may look at the record while it grows.
  const HANDLE file = CreateFileW(Utf8ToUtf16(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  handle = reinterpret_cast<intptr_t>(file);
  return 0;
}

int DurableWrite(intptr_t handle, const char* data, size_t size) {
  const HANDLE file = reinterpret_cast<HANDLE>(handle);
  while (size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr)) return static_cast<int>(GetLastError());
    data += written;
    size -= written;
  }
  return 0;
}

int DurableSync(intptr_t handle) {
  return FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) ? 0 : static_cast<int>(GetLastError());
}

// NTFS journals the new entry with the file's own metadata, which FlushFileBuffers forces out.
int DurableSyncFolderOf(const std::string&) { return 0; }

void DurableClose(intptr_t handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

std::string DurableErrorText(int code) { return ErrorText(static_cast<DWORD>(code)); }
