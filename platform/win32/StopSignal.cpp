#include <windows.h>

#include "platform/StopSignalBackend.h"

namespace {

// After a close, a sign-out or a shutdown the system ends the process as soon as the handler
// returns, or at the latest 5 seconds (20 for a sign-out or shutdown) after the event: the
// handler waits so long for the main thread to end the run and exit with its status.
constexpr DWORD EndingWait = 20000;

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  NoteStopAsked();
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(EndingWait);
  return TRUE;
}

}  // namespace

namespace StopSignalBackend {

void Install() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

}  // namespace StopSignalBackend
