#include "platform/CommandLine.h"

#include <fstream>
#include <iterator>

std::vector<std::string> CommandLineArguments() {
  // The kernel keeps the arguments NUL-separated, the program's path first.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  size_t start = 0;
  while (start < all.size()) {
    const size_t end = all.find('\0', start);
    arguments.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& arguments) {
  return arguments;  // the shell has expanded them
}
