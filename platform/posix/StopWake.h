// The POSIX stop handler's wake-up: besides noting the stop, the handler writes a byte to a pipe,
// so that a wait on standard input that polls the pipe too returns even when the signal came just
// before the wait began.
#pragma once

// The pipe's end to poll for reading: readable once a stop signal has come; -1 before the stop
// signals are caught.
int StopWakeDescriptor();
