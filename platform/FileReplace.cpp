#include "platform/FileReplace.h"

#include "platform/FileReplaceBackend.h"
#include "platform/NewFile.h"

namespace {

// A process tries this many temporary names beside one target before it gives up.
constexpr int TemporaryNameAttempts = 100;

// Creates a temporary file of a name that no entry has yet beside path: path.PID.N.tmp.
bool CreateTemporaryBeside(const std::string& path, const FileReplaceBackend::TTarget& target,
                           TNewFile& temp, std::string& tempPath, std::string* why) {
  const std::string stem = path + "." + std::to_string(FileReplaceBackend::ProcessId()) + ".";
  for (int n = 0; n < TemporaryNameAttempts; ++n) {
    tempPath = stem + std::to_string(n) + ".tmp";
    switch (temp.Create(tempPath, why, target.Kept)) {
      case TCreateResult::Created:
        return true;
      case TCreateResult::NameExists:
        continue;
      case TCreateResult::Failed:
        return false;
    }
  }
  return false;  // why holds the last name's "exists"
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& content, std::string* why) {
  using namespace FileReplaceBackend;
  TTarget target;
  if (!CheckTarget(path, target, why)) return false;

  TNewFile temp;
  std::string tempPath;
  if (!CreateTemporaryBeside(path, target, temp, tempPath, why)) return false;
  bool ok = temp.WriteAll(content, why) && temp.Flush(why);
  // Closed before the rename in every case: Windows renames no file that is open.
  ok = temp.Close(ok ? why : nullptr) && ok;
  ok = ok && FileStepAllowed(TFileStep::RenameOver, why) && RenameOver(tempPath, path, why);
  if (!ok) {
    Remove(tempPath);
    return false;
  }
  // Durable once the folder's entry is on the disk; failing that is no failure of the replace,
  // which has happened.
  SyncFolderOf(path, nullptr);
  return true;
}
