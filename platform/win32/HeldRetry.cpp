#include "platform/win32/HeldRetry.h"

namespace {

constexpr DWORD RetryPauseMs = 50;

}  // namespace

DWORD RetryWhileHeld(int attempts, bool (*momentary)(DWORD error),
                     const std::function<BOOL()>& attempt) {
  for (int n = 1;; ++n) {
    if (attempt()) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    if (!momentary(error) || n >= attempts) return error;
    Sleep(RetryPauseMs);
  }
}
