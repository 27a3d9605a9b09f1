#include "platform/CommandLine.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  size_t i = 0;
  // The program's path: up to the closing quote when it begins with one, else up to a blank.
  // Backslashes are plain characters in it.
  if (i < line.size()) {
    std::string program;
    if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      program =
          std::string(line.substr(i + 1, close == std::string_view::npos ? close : close - i - 1));
      i = close == std::string_view::npos ? line.size() : close + 1;
    }
    while (i < line.size() && !IsBlank(line[i])) program += line[i++];
    arguments.push_back(std::move(program));
  }
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      if (line[i] == '\\') {
        size_t backslashes = 0;
        for (; i < line.size() && line[i] == '\\'; ++i) ++backslashes;
        if (i < line.size() && line[i] == '"') {
          // Pairs stand for one each; an odd one left over stays, where Windows would make the
          // quote a character of the argument.
          argument.append(backslashes / 2 + backslashes % 2, '\\');
        } else {
          argument.append(backslashes, '\\');
        }
      } else if (line[i] == '"') {
        quoted = !quoted;
        ++i;
      } else {
        argument += line[i++];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}
