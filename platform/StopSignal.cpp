#include "platform/StopSignal.h"

#include <atomic>

#include "platform/StopSignalBackend.h"

namespace {

// Set from a signal handler: only a lock-free atomic may be.
std::atomic<bool> Asked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void NoteStopAsked() { Asked.store(true); }

bool StopAsked() { return Asked.load(); }

void CatchStopSignals() { StopSignalBackend::Install(); }
