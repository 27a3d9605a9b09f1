// What the fault tests compare: the files of a folder by name and content, and a tally of the
// faults injected for the closing summary.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/JpegBuilder.h"

// Name -> content of every regular file in folder (a path ending in a separator).
using TFolderState = std::map<std::string, TBytes>;
TFolderState ReadFolderState(const std::string& folder);

// The state after the given renames {old name, new name} were applied to before, and nothing
// else happened: every file is still there once, with its bytes, in the same folder.
TFolderState AfterRenames(TFolderState before,
                          const std::vector<std::pair<std::string, std::string>>& renames);

// The bare name after the last separator.
std::string BaseName(const std::string& path);

// Counted by every test and printed when the program ends, so that a run reports how many
// faults it injected and how many files came out lost or replaced.
void CountFaults(int injected);
void CountFilesLostOrReplaced(const TFolderState& expected, const TFolderState& actual);
