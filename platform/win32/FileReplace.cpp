#include "platform/FileReplace.h"

#include <windows.h>

#include <utility>

#include "platform/win32/Utf16.h"

namespace {

std::function<bool(TReplaceStep)>& FaultHook() {
  static std::function<bool(TReplaceStep)> hook;
  return hook;
}

bool StepAllowed(TReplaceStep step) { return !FaultHook() || FaultHook()(step); }

class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : FHandle(h) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE Get() const { return FHandle; }
  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
  bool Close() {
    if (!Valid()) return true;
    const bool ok = CloseHandle(FHandle) != 0;
    FHandle = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE FHandle;
};

bool WriteAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// The target may be replaced only when it could be written in place: not read-only, not a
// folder, not denied to us by its access rights or by another program holding it open.
bool TargetWritable(const std::wstring& path, DWORD attr) {
  if ((attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) return false;
  FileHandle probe(CreateFileW(path.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return probe.Valid();
}

// Creates a new, empty temporary file beside path with the given attributes.
HANDLE CreateTempBeside(const std::wstring& path, DWORD attributes, std::wstring& tempPath) {
  for (int n = 0; n < 100; ++n) {
    tempPath =
        path + L"." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(n) + L".tmp";
    const HANDLE h =
        CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

TReadResult ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  FileHandle file(CreateFileW(Utf8ToUtf16(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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

bool ReplaceFileAtomically(const std::string& path, const std::string& content) {
  const std::wstring target = Utf8ToUtf16(path);
  const DWORD attr = GetFileAttributesW(target.c_str());
  const bool exists = attr != INVALID_FILE_ATTRIBUTES;
  if (exists && !TargetWritable(target, attr)) return false;
  // The new file keeps the old one's hidden, system and archive marks.
  DWORD kept = exists ? attr & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)
                      : 0;
  if (kept == 0) kept = FILE_ATTRIBUTE_NORMAL;

  if (!StepAllowed(TReplaceStep::CreateTemp)) return false;
  std::wstring tempPath;
  FileHandle temp(CreateTempBeside(target, kept, tempPath));
  if (!temp.Valid()) return false;

  const bool writeAllowed = StepAllowed(TReplaceStep::WriteTemp);
  const size_t size = writeAllowed ? content.size() : content.size() / 2;
  bool ok = WriteAll(temp.Get(), content.data(), size) && writeAllowed;
  ok = ok && StepAllowed(TReplaceStep::FlushTemp) && FlushFileBuffers(temp.Get()) != 0;
  ok = temp.Close() && ok;
  ok = ok && StepAllowed(TReplaceStep::RenameOverTarget) &&
       MoveFileExW(tempPath.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileW(tempPath.c_str());
  return ok;
}

void SetReplaceFaultHook(std::function<bool(TReplaceStep)> hook) { FaultHook() = std::move(hook); }

std::string LegacyTextToUtf8(const std::string& text) {
  if (text.empty()) return std::string();
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return text;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return Utf16ToUtf8(wide);
}
