#include <windows.h>

#include "platform/Form.h"

// The real primary display, unless a test has fixed a headless size.
int32_t TScreen::Width() const { return FHeadless ? FWidth : GetSystemMetrics(SM_CXSCREEN); }
int32_t TScreen::Height() const { return FHeadless ? FHeight : GetSystemMetrics(SM_CYSCREEN); }
void TScreen::SetHeadlessSize(int32_t width, int32_t height) {
  FWidth = width;
  FHeight = height;
  FHeadless = true;
}
