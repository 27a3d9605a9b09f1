// Paths as the Windows file services hand them to the system: converted exactly from UTF-8,
// made absolute as Windows itself would, and given the \\?\ prefix (\\?\UNC\ for a UNC path), so
// listing, opening and renaming work at any depth, past 260 characters too.
#pragma once

#include <string>

// False when path is empty, is not valid UTF-8, or cannot be made absolute; *why (when not null)
// then holds the reason.
bool ToSystemPath(const std::string& path, std::wstring& wide, std::string* why = nullptr);

// The absolute form of path as Windows forms it ("." and ".." resolved, "/" turned into ""),
// converted exactly but without the prefix: the path to show or to record. False as above.
bool ToFullPath(const std::string& path, std::wstring& full, std::string* why = nullptr);
