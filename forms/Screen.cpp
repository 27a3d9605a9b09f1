#include "forms/Screen.h"

TScreen Screen;

void TScreen::SetHeadlessSize(int32_t width, int32_t height) {
  FWidth = width;
  FHeight = height;
  FHeadless = true;
}

bool TScreen::HeadlessShows(const TBounds& b) const {
  // In 64 bits: a hand-edited file may hold bounds near the 32-bit limits. A form without a
  // size yet counts as the one pixel at its corner.
  const int64_t right = int64_t{b.Left} + (b.Width > 1 ? b.Width : 1);
  const int64_t bottom = int64_t{b.Top} + (b.Height > 1 ? b.Height : 1);
  return right > 0 && bottom > 0 && b.Left < FWidth && b.Top < FHeight;
}
