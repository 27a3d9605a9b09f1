// The program's command line, split as Windows splits it (blanks separate arguments, double
// quotes group them), and console text in UTF-8.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's own path, as UTF-8.
std::vector<std::string> CommandLineArguments();

// Makes the console show UTF-8 output as text (Windows); nothing to do elsewhere.
void UseUtf8Console();
