// TNewFile: a file created new, never over an entry that exists, written whole, put on the disk
// and closed. The rename record (DurableFile.h) and the settings file's replace (FileReplace.h)
// are both written over it; the system calls are one backend per platform (NewFileBackend.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The steps of writing a file, where a test can make one fail.
enum class TFileStep { Create, Write, Flush, SyncFolder, RenameOver };

// Test seam, process wide: while set, the hook is asked before each step of every TNewFile,
// TDurableFile and ReplaceFileAtomically, and a false answer makes that step fail as a refusing
// system would, with a reason that says it was injected. A refused Write writes the first half of
// its bytes first, as a disk that fills up part way. An empty hook removes it.
void SetFileFaultHook(std::function<bool(TFileStep)> hook);

// Asks the hook about step: true when no hook is set or it lets the step go on; otherwise false,
// with the injected reason in *why when why is not null. Each step calls it before its system call.
bool FileStepAllowed(TFileStep step, std::string* why);

// What a new file takes over from the file it is to replace: the permission bits on POSIX; the
// hidden, system, archive and not-content-indexed attributes on Windows. None for a file of its
// own, which gets what the system gives a new file.
using TKeptAttributes = std::optional<uint32_t>;

enum class TCreateResult {
  Created,
  NameExists,  // an entry of that name is there already, and it is left as it is
  Failed,
};

// Every call that fails stores the system's reason in *why, when why is not null.
class TNewFile {
 public:
  TNewFile() = default;
  // Closes the file if it is still open; an error is not reported.
  ~TNewFile();
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;

  // Creates path, open for writing; others may read it meanwhile. An open file is closed first.
  TCreateResult Create(const std::string& path, std::string* why,
                       const TKeptAttributes& kept = std::nullopt);
  // Writes all of bytes at the end of the file, going on after a short write; a write that
  // writes nothing fails, as on a full disk.
  bool WriteAll(std::string_view bytes, std::string* why);
  // Puts what was written on the disk (fsync, FlushFileBuffers).
  bool Flush(std::string* why);
  // Closes the file; true when it was closed without error, or was not open.
  bool Close(std::string* why);
  bool IsOpen() const { return FHandle != NoHandle; }

 private:
  static constexpr intptr_t NoHandle = -1;
  intptr_t FHandle = NoHandle;  // the descriptor on POSIX, the HANDLE on Windows
};

// Puts the folder entry of a file that was just created or renamed on the disk, so that a power
// cut cannot take the entry with it: fsync of the folder on POSIX. NTFS needs nothing: it
// journals the entry with the file's own metadata, which FlushFileBuffers and a write-through
// rename put on the disk.
bool SyncFolderOf(const std::string& path, std::string* why);
