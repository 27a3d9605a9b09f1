// Whole-file reads and atomic replaces of small files such as Settings.ini: the new content goes
// to a temporary file beside the old one, and a rename puts it in the old one's place, so the old
// file stays whole until the new one is complete. The replace is composed over TNewFile, and the
// file fault hook of NewFile.h can refuse each of its steps.
#pragma once

#include <string>

enum class TReadResult { Read, Missing, Failed };

// Reads the whole file into content. Missing: there is no such file (content left empty);
// Failed: the file exists but cannot be read, so it must not be replaced as if it were empty.
TReadResult ReadWholeFile(const std::string& path, std::string& content);

// Replaces (or creates) the file at path with content: creates a temporary file in the same
// folder (steps Create, Write, Flush), closes it and renames it over path (RenameOver), then puts
// the folder entry on the disk (SyncFolder: the replace has happened by then, so a failure there
// is not reported). The new file keeps the old one's attributes. Refuses a read-only target, which
// a rename alone would replace. On any failure the old file is left as it was, the temporary file
// is removed, the result is false and the system's reason is stored in *why, when why is not null.
bool ReplaceFileAtomically(const std::string& path, const std::string& content,
                           std::string* why = nullptr);
