#include "rename/SimulatedFiles.h"

bool TSimulatedFileServices::RenameFile(const std::string& oldPath, const std::string& newPath,
                                        std::string* why) {
  if (!SameFileName(oldPath, newPath) && EntryExists(newPath)) {
    if (why != nullptr) *why = "a file of the new name exists";
    return false;
  }
  FExists[oldPath] = false;
  FExists[newPath] = true;
  return true;
}

bool TSimulatedFileServices::EntryExists(const std::string& path) {
  const auto it = FExists.find(path);
  return it != FExists.end() ? it->second : Target().EntryExists(path);
}
