// Paths as the Windows file services hand them to the system: converted exactly from UTF-8,
// made absolute, and given the \\?\ prefix (\\?\UNC\ for a UNC path), so listing, opening and
// renaming work at any depth, past 260 characters too. Windows resolves only the root and the
// "." and ".." steps; every name after the last of them stays as it is spelled, so a file
// "con.jpg" or a folder "Photos." is that entry, not a device or the folder "Photos".
#pragma once

#include <string>

// False when path is empty, is not valid UTF-8, cannot be made absolute, or would name a device
// (\\.\) that it does not spell; *why (when not null) then holds the reason. A path that
// spells \\?\ itself is taken as it is given, one that spells \\.\ as Windows resolves it.
bool ToSystemPath(const std::string& path, std::wstring& wide, std::string* why = nullptr);

// The absolute form of path as ToSystemPath forms it ("/" turned into "\"), converted exactly
// but without the prefix: the path to show or to record. False as above.
bool ToFullPath(const std::string& path, std::wstring& full, std::string* why = nullptr);
