// The program's command line, split as Windows splits it (blanks separate arguments, double
// quotes group them).
#pragma once

#include <string>
#include <vector>

// The arguments after the program's own path, as UTF-8.
std::vector<std::string> CommandLineArguments();
