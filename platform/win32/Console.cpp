#include <windows.h>

#include <algorithm>

#include "platform/ConsoleBackend.h"
#include "platform/StopSignal.h"
#include "platform/win32/Utf16.h"

namespace {

HANDLE StreamHandle(TConsoleStream stream) {
  return GetStdHandle(stream == TConsoleStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace

namespace ConsoleBackend {

bool IsTerminal(TConsoleStream stream) {
  DWORD mode = 0;
  return GetConsoleMode(StreamHandle(stream), &mode) != 0;
}

void WriteTerminal(TConsoleStream stream, std::string_view text) {
  // UTF-16 to the console itself, so every name shows right whatever its code page; the code
  // page is never changed. The console may take a long text in parts, and a large one not at
  // all (ERROR_NOT_ENOUGH_MEMORY), so it goes in pieces that end on whole characters.
  constexpr size_t PieceLimit = 8 * 1024;
  const std::wstring wide = Utf8ToUtf16(std::string(text));
  const HANDLE handle = StreamHandle(stream);
  size_t at = 0;
  while (at < wide.size()) {
    size_t piece = std::min(PieceLimit, wide.size() - at);
    if (at + piece < wide.size() && IS_HIGH_SURROGATE(wide[at + piece - 1])) --piece;
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data() + at, static_cast<DWORD>(piece), &written, nullptr) ||
        written == 0)
      return;
    at += written;
  }
}

void WriteBytes(TConsoleStream stream, std::string_view bytes) {
  const HANDLE handle = StreamHandle(stream);
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0)
      return;
    bytes.remove_prefix(written);
  }
}

bool ReadLine(std::string& line) {
  line.clear();
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(input, &mode)) {
    // Typed at a console: read UTF-16, so an answer in any code page arrives as typed.
    std::wstring wide;
    for (;;) {
      // Ctrl+C breaks off a read that waits; one pressed before it began is seen here.
      if (StopAsked()) return false;
      wchar_t c;
      DWORD read = 0;
      if (!ReadConsoleW(input, &c, 1, &read, nullptr) || read == 0) {
        if (wide.empty()) return false;
        break;
      }
      if (c == L'\n') break;
      wide += c;
    }
    // Ctrl+C breaks the read off: what was typed before it is no answer.
    if (StopAsked()) return false;
    if (!wide.empty() && wide.back() == L'\r') wide.pop_back();
    line = Utf16ToUtf8(wide);
    return true;
  }
  for (;;) {
    char c;
    DWORD read = 0;
    if (!ReadFile(input, &c, 1, &read, nullptr) || read == 0) return !line.empty();
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace ConsoleBackend
