#include "platform/Form.h"

// Without a display the primary screen is the headless size.
int32_t TScreen::Width() const { return FWidth; }
int32_t TScreen::Height() const { return FHeight; }
void TScreen::SetHeadlessSize(int32_t width, int32_t height) {
  FWidth = width;
  FHeight = height;
  FHeadless = true;
}
bool TScreen::Shows(const TBounds& bounds) const { return HeadlessShows(bounds); }
