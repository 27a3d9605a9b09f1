// The one directory read of the POSIX backend, under the file listing and the folder walk: it
// tells a read that ran to its end from one that failed part way.
#pragma once

#include <dirent.h>

#include <functional>
#include <string>

// Calls onEntry with each entry of the open directory but "." and "..". True at the end of the
// directory; false when readdir fails (an I/O error, a share that drops), the errno text stored
// in *why when why is not null.
bool ReadDirectory(DIR* dir, const std::function<void(const dirent&)>& onEntry, std::string* why);

// Stores the text of the errno value error in *why, when why is not null, and gives false.
bool FailedWith(int error, std::string* why);
