// Folder paths and the walk of a folder tree that the planned rename and its undo need: absolute
// paths for the record, and the sub-folders a recursive run may enter (never a symbolic link,
// junction or mount point, so a run cannot leave the tree it was given).
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The absolute form of path, or the empty string when it cannot be formed.
std::string AbsolutePath(const std::string& path);

// True for a path that names its root: "/..." on POSIX, "X:\..." or "\\server\..." on Windows.
bool IsAbsolutePath(std::string_view path);

// Calls onFolder with the name of each sub-folder of folder (a path ending in a separator) that
// is a plain folder on the same volume: links, junctions and mount points are left out.
void ListPlainSubFolders(const std::string& folder,
                         const std::function<void(const std::string& name)>& onFolder);

// True when folder + name is a plain sub-folder as ListPlainSubFolders lists them.
bool IsPlainSubFolder(const std::string& folder, const std::string& name);
