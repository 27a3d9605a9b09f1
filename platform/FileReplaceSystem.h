// The system calls under ReplaceFileAtomically, one set per backend: the sequence and its fault
// hook are written once, in FileReplace.cpp, above them. Each call that fails stores the system's
// reason in *why, when why is not null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace FileReplaceSystem {

// What the replace learns of the file it replaces.
struct TTarget {
  bool Exists = false;
  // What the new file takes over from the old one: the permission bits on POSIX, the hidden,
  // system and archive marks on Windows.
  uint32_t Kept = 0;
};

// Fills target for path and answers whether the replace may go on: a missing target may be
// created; an existing one must be a file that could be written in place, since a rename alone
// would replace a read-only file too.
bool CheckTarget(const std::string& path, TTarget& target, std::string* why);

// A new temporary file beside the target, open for writing, closed at the latest when it goes
// out of scope. It is never removed here: the sequence removes it when the replace fails.
class TTempFile {
 public:
  TTempFile() = default;
  ~TTempFile();
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  // Creates a file of a name no entry has yet, in path's folder, with what target keeps.
  bool Create(const std::string& path, const TTarget& target, std::string* why);
  // Writes all of size bytes, going on after short writes.
  bool WriteAll(const char* data, size_t size, std::string* why);
  // Puts what was written on the disk.
  bool Flush(std::string* why);
  // Closes the file; true when it was closed without error.
  bool Close(std::string* why);
  const std::string& Path() const { return FPath; }

 private:
  intptr_t FHandle = -1;  // the descriptor on POSIX, the HANDLE on Windows; -1 when closed
  std::string FPath;
};

// Renames from over to, replacing to, and makes the rename durable.
bool RenameOver(const std::string& from, const std::string& to, std::string* why);

// Removes the file at path; a failure is not reported, the file being a temporary one.
void Remove(const std::string& path);

}  // namespace FileReplaceSystem
