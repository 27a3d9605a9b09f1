#include "platform/DurableFile.h"

#include "platform/DurableFileSystem.h"

TDurableFile::~TDurableFile() {
  if (FHandle != -1) DurableClose(FHandle);
}

bool TDurableFile::Create(const std::string& path, std::string_view bytes, std::string& why) {
  if (FHandle != -1) {
    DurableClose(FHandle);
    FHandle = -1;
  }
  if (const int error = DurableCreate(path, FHandle); error != 0) {
    FHandle = -1;
    why = DurableErrorText(error);
    return false;
  }
  if (!WriteAndFlush(bytes, why)) return false;
  // Without its folder entry on the disk, the flushed file could vanish in a power cut.
  if (const int error = DurableSyncFolderOf(path); error != 0) {
    why = DurableErrorText(error);
    return false;
  }
  return true;
}

bool TDurableFile::Append(std::string_view bytes, std::string& why) {
  if (FHandle == -1) {
    why = "the file is not open";
    return false;
  }
  return WriteAndFlush(bytes, why);
}

bool TDurableFile::WriteAndFlush(std::string_view bytes, std::string& why) {
  int error = DurableWrite(FHandle, bytes.data(), bytes.size());
  if (error == 0) error = DurableSync(FHandle);
  if (error != 0) why = DurableErrorText(error);
  return error == 0;
}
