#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/StopSignalBackend.h"
#include "platform/posix/StopWake.h"

namespace {

int WakeRead = -1;
int WakeWrite = -1;

void OnSignal(int) {
  const int savedErrno = errno;
  NoteStopAsked();
  // Non-blocking: a full pipe already wakes whoever polls it.
  if (WakeWrite >= 0) {
    const char byte = 1;
    const ssize_t ignored = write(WakeWrite, &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

void OpenWakePipe() {
  int ends[2];
  if (pipe(ends) != 0) return;  // without it, a wait still ends on the signal's EINTR
  for (const int end : ends) {
    fcntl(end, F_SETFD, FD_CLOEXEC);
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
  }
  WakeRead = ends[0];
  WakeWrite = ends[1];
}

}  // namespace

int StopWakeDescriptor() { return WakeRead; }

namespace StopSignalBackend {

void Install() {
  if (WakeRead < 0) OpenWakePipe();
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for the user's answer returns, so that the tool can stop there.
  action.sa_flags = 0;
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before = {};
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
}

}  // namespace StopSignalBackend
