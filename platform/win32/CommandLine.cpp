#include "platform/CommandLine.h"

#include <windows.h>
// after windows.h, which it builds on
#include <shellapi.h>

#include "platform/win32/Utf16.h"

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (!argv) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf16ToUtf8(argv[i]));
  LocalFree(argv);
  return arguments;
}
