#include "platform/Console.h"

#include "platform/ConsoleBackend.h"

namespace {

constexpr size_t BufferLimit = 64 * 1024;

struct TOutBuffer {
  std::string Text;
  ~TOutBuffer() { Flush(); }  // the program's end flushes what is left
  void Flush() {
    if (Text.empty()) return;
    ConsoleBackend::WriteBytes(TConsoleStream::Out, Text);
    Text.clear();
  }
};

TOutBuffer& OutBuffer() {
  static TOutBuffer buffer;
  return buffer;
}

bool IsTerminalCached(TConsoleStream stream) {
  static const bool out = ConsoleBackend::IsTerminal(TConsoleStream::Out);
  static const bool err = ConsoleBackend::IsTerminal(TConsoleStream::Err);
  return stream == TConsoleStream::Out ? out : err;
}

}  // namespace

void ConsoleWrite(TConsoleStream stream, std::string_view text) {
  if (stream == TConsoleStream::Err) ConsoleFlush();  // keeps the two streams in order
  if (IsTerminalCached(stream)) {
    ConsoleBackend::WriteTerminal(stream, text);
  } else if (stream == TConsoleStream::Err) {
    ConsoleBackend::WriteBytes(stream, text);
  } else {
    TOutBuffer& buffer = OutBuffer();
    buffer.Text.append(text);
    if (buffer.Text.size() >= BufferLimit) buffer.Flush();
  }
}

void ConsoleFlush() { OutBuffer().Flush(); }

bool ConsoleIsTerminal(TConsoleStream stream) { return IsTerminalCached(stream); }

bool ConsoleReadLine(std::string& line) {
  ConsoleFlush();
  return ConsoleBackend::ReadLine(line);
}
