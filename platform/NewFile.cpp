#include "platform/NewFile.h"

#include <utility>

#include "platform/NewFileBackend.h"
#include "platform/Paths.h"

namespace {

std::function<bool(TFileStep)>& FaultHook() {
  static std::function<bool(TFileStep)> hook;
  return hook;
}

// Writes all of bytes, going on after short writes.
bool WriteEach(intptr_t handle, std::string_view bytes, std::string* why) {
  while (!bytes.empty()) {
    size_t written = 0;
    if (!NewFileBackend::Write(handle, bytes.data(), bytes.size(), written, why)) return false;
    if (written == 0) {
      if (why != nullptr) *why = NewFileBackend::WroteNothingReason();
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// For a step asked of a file that is not open.
bool NotOpen(std::string* why) {
  if (why != nullptr) *why = "the file is not open";
  return false;
}

}  // namespace

void SetFileFaultHook(std::function<bool(TFileStep)> hook) { FaultHook() = std::move(hook); }

bool FileStepAllowed(TFileStep step, std::string* why) {
  if (!FaultHook() || FaultHook()(step)) return true;
  if (why != nullptr) *why = "Refused by the fault hook (injected)";
  return false;
}

TNewFile::~TNewFile() { Close(nullptr); }

TCreateResult TNewFile::Create(const std::string& path, std::string* why,
                               const TKeptAttributes& kept) {
  Close(nullptr);
  if (!FileStepAllowed(TFileStep::Create, why)) return TCreateResult::Failed;
  intptr_t handle = NoHandle;
  const TCreateResult result = NewFileBackend::Create(path, kept, handle, why);
  if (result == TCreateResult::Created) FHandle = handle;
  return result;
}

bool TNewFile::WriteAll(std::string_view bytes, std::string* why) {
  if (!IsOpen()) return NotOpen(why);
  std::string refusal;
  if (FileStepAllowed(TFileStep::Write, &refusal)) return WriteEach(FHandle, bytes, why);
  // A refused write still writes the first half, as a disk that fills up part way.
  WriteEach(FHandle, bytes.substr(0, bytes.size() / 2), nullptr);
  if (why != nullptr) *why = refusal;
  return false;
}

bool TNewFile::Flush(std::string* why) {
  if (!IsOpen()) return NotOpen(why);
  return FileStepAllowed(TFileStep::Flush, why) && NewFileBackend::Flush(FHandle, why);
}

bool TNewFile::Close(std::string* why) {
  if (!IsOpen()) return true;
  return NewFileBackend::Close(std::exchange(FHandle, NoHandle), why);
}

bool SyncFolderOf(const std::string& path, std::string* why) {
  return FileStepAllowed(TFileStep::SyncFolder, why) &&
         NewFileBackend::SyncFolder(FolderOf(path), why);
}
