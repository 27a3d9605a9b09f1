// Retries of a file call that another program fails for a moment: a virus scanner, the Explorer
// preview pane or a photo viewer opens a file without FILE_SHARE_DELETE, and a rename meanwhile
// fails. The photo rename and the settings replace wait for such a holder alike.
#pragma once

#include <windows.h>

#include <functional>

// Calls attempt (a Win32 call that reports its failure through GetLastError) until it succeeds,
// until it fails with an error that momentary does not take for a passing hold, or until it has
// been called attempts times, 50 ms apart. ERROR_SUCCESS, or the code of the last failure.
DWORD RetryWhileHeld(int attempts, bool (*momentary)(DWORD error),
                     const std::function<BOOL()>& attempt);
