#include <signal.h>

#include <initializer_list>

#include "platform/StopSignalBackend.h"

namespace {

void OnSignal(int) { NoteStopAsked(); }

}  // namespace

namespace StopSignalBackend {

void Install() {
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
