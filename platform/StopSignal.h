// The console tool's stop signals: Ctrl+C, Ctrl+Break and the closing of its console on
// Windows; SIGINT, SIGTERM and SIGHUP on POSIX. The handler only notes that a stop was asked;
// the tool asks between photos and ends its run in order there. A signal that comes again
// while it does so changes nothing.
#pragma once

// From now on the stop signals are noted instead of ending the process at once. On POSIX a
// signal that was ignored when the program started stays ignored, as the shell meant it.
void CatchStopSignals();

// True once a stop signal has come.
bool StopAsked();
