#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/ConsoleBackend.h"
#include "platform/StopSignal.h"
#include "platform/posix/StopWake.h"

namespace {

int Descriptor(TConsoleStream stream) {
  return stream == TConsoleStream::Out ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

namespace ConsoleBackend {

bool IsTerminal(TConsoleStream stream) { return isatty(Descriptor(stream)) == 1; }

void WriteTerminal(TConsoleStream stream, std::string_view text) { WriteBytes(stream, text); }

void WriteBytes(TConsoleStream stream, std::string_view bytes) {
  const int fd = Descriptor(stream);
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed pipe: nobody reads what is left
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

bool ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    // A stop signal ends the wait: the question goes unanswered. The wake pipe is polled beside
    // standard input, since a signal that comes between the check of the flag and the read
    // would not break the read off.
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {StopWakeDescriptor(), POLLIN, 0}};
    if (StopAsked()) return false;
    if (poll(waits, 2, -1) < 0 && errno == EINTR) continue;
    if (StopAsked() || waits[1].revents != 0) return false;
    char c;
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return !line.empty();
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace ConsoleBackend
