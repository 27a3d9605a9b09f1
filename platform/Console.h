// Standard output, standard error and standard input of the console tool. Text is UTF-8. On a
// terminal each write shows at once; redirected to a pipe or a file, the bytes go out as UTF-8
// and standard output is buffered, flushed at the end, before every write to standard error
// and before an answer is read.
#pragma once

#include <string>
#include <string_view>

enum class TConsoleStream { Out, Err };

void ConsoleWrite(TConsoleStream stream, std::string_view text);

// Writes out what standard output holds in its buffer.
void ConsoleFlush();

// True when the stream is a terminal (a console window on Windows), not a pipe or a file.
bool ConsoleIsTerminal(TConsoleStream stream);

// Reads one line of standard input without its line end. False at the end of the input, and
// when a stop signal (platform/StopSignal.h) comes while it waits.
bool ConsoleReadLine(std::string& line);
