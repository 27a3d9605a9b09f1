#include "platform/FileNames.h"

// POSIX file names are byte strings: two names are the same name only when every byte is.
int CompareFileNames(std::string_view a, std::string_view b) { return a.compare(b); }
