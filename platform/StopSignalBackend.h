// The system calls under platform/StopSignal.h, one set per backend: the flag is kept once, in
// StopSignal.cpp.
#pragma once

// Notes the stop; safe to call from a signal handler or a console control handler.
void NoteStopAsked();

namespace StopSignalBackend {

// Installs the handler, which calls NoteStopAsked.
void Install();

}  // namespace StopSignalBackend
