// The program's command line as its user typed it. On Windows the program splits the line and
// expands wildcards itself, which elsewhere the shell has done.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The arguments after the program's own path, as UTF-8.
std::vector<std::string> CommandLineArguments();

// Splits a Windows command line (UTF-8) into its arguments, the program's path first. Blanks and
// tabs separate arguments, double quotes group them, and 2n backslashes before a double quote
// stand for n, as Windows' own rules say. Unlike those rules, a double quote is never taken into
// an argument: no name, path or text to add can hold one. So in "D:\My Photos\" Trip, which
// PowerShell 5.1's tab completion writes, the odd backslash stays a backslash and the quote
// closes: two arguments, D:\My Photos\ and Trip.
std::vector<std::string> SplitCommandLine(std::string_view line);

// On Windows, an argument whose last path component holds "*" or "?" becomes the files that
// match it, folder part as typed, in the file system's name order; directories are left out.
// An argument that matches nothing stays as it was typed. Elsewhere every argument stays.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& arguments);
