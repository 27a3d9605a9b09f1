// The system calls under ReplaceFileAtomically beyond those of a new file, one set per backend:
// the sequence is written once, in FileReplace.cpp, over TNewFile and these. Each call that fails
// stores the system's reason in *why, when why is not null.
#pragma once

#include <cstdint>
#include <string>

#include "platform/NewFile.h"

namespace FileReplaceBackend {

// What the replace learns of the file it replaces.
struct TTarget {
  bool Exists = false;
  TKeptAttributes Kept;  // what the new file takes over from it
};

// Fills target for path and answers whether the replace may go on: a missing target may be
// created; an existing one must be a file that could be written in place, since a rename alone
// would replace a read-only file too.
bool CheckTarget(const std::string& path, TTarget& target, std::string* why);

// This process's id, which names its temporary files apart from another process's.
uint32_t ProcessId();

// Renames from over to, replacing to; on Windows the call returns once the rename is on the disk,
// and a target that another program holds for a moment is waited for, about a second.
bool RenameOver(const std::string& from, const std::string& to, std::string* why);

// Removes the file at path; a failure is not reported, the file being a temporary one.
void Remove(const std::string& path);

}  // namespace FileReplaceBackend
