// Whole-file reads and atomic replaces of small files such as Settings.ini: the new content goes
// to a temporary file beside the old one, and a rename puts it in the old one's place, so the old
// file stays whole until the new one is complete.
#pragma once

#include <functional>
#include <string>

enum class TReadResult { Read, Missing, Failed };

// Reads the whole file into content. Missing: there is no such file (content left empty);
// Failed: the file exists but cannot be read, so it must not be replaced as if it were empty.
TReadResult ReadWholeFile(const std::string& path, std::string& content);

// Replaces (or creates) the file at path with content: writes a temporary file in the same
// folder, flushes it to the disk and renames it over path. Refuses a read-only target, which a
// rename alone would replace. On any failure the old file is left as it was, the temporary file
// is removed, the result is false and the system's reason is stored in *why, when why is not null.
bool ReplaceFileAtomically(const std::string& path, const std::string& content,
                           std::string* why = nullptr);

// The steps of a replace, in their order, where a test can make it fail.
enum class TReplaceStep { CreateTemp, WriteTemp, FlushTemp, RenameOverTarget };

// Test seam, process-wide: while set, the hook is asked before each step of every replace and a
// false answer makes that step fail as a refusing system would. A refused WriteTemp has written
// the first half of the content, as a disk that fills up part way. An empty hook removes it.
void SetReplaceFaultHook(std::function<bool(TReplaceStep)> hook);
