#include "forms/Screen.h"

// Without a display the primary screen is the headless size.
int32_t TScreen::Width() const { return FWidth; }
int32_t TScreen::Height() const { return FHeight; }
bool TScreen::Shows(const TBounds& bounds) const { return HeadlessShows(bounds); }
