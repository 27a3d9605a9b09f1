#include "platform/FileNames.h"

int CompareFileNames(std::string_view a, std::string_view b) { return a.compare(b); }

std::string FileNameFromText(const std::string& text) { return text; }
