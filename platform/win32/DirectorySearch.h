// The one directory search of the Windows backend, under the file listing and the folder walk:
// it tells a search that ran to its end from one that failed part way.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Calls onEntry with each entry that matches pattern (a path in the system's form ending in a
// wildcard mask), short names left out; limitToDirectories asks the file system to find folders
// only, which it may ignore. True when the search ended with ERROR_FILE_NOT_FOUND (nothing
// matched) or ERROR_NO_MORE_FILES; any other code (access denied, a network name no longer
// available) is a failed listing, its text stored in *why when why is not null.
bool SearchDirectory(const std::wstring& pattern, bool limitToDirectories,
                     const std::function<void(const WIN32_FIND_DATAW&)>& onEntry, std::string* why);
