// The system calls under platform/Console.h, one set per backend: the buffering is written once,
// in Console.cpp, above them.
#pragma once

#include <string>
#include <string_view>

#include "platform/Console.h"

namespace ConsoleBackend {

bool IsTerminal(TConsoleStream stream);
// Shows text on the terminal the stream is.
void WriteTerminal(TConsoleStream stream, std::string_view text);
// Writes the bytes as they are to a redirected stream.
void WriteBytes(TConsoleStream stream, std::string_view bytes);
bool ReadLine(std::string& line);

}  // namespace ConsoleBackend
