// The primary display as the form sees it, in 96-dpi pixels: its size, and whether bounds lie
// where the user can reach them. The Win32 backend asks the system; without a display (and in
// the headless tests) it is one screen of a fixed size.
#pragma once

#include <cstdint>

#include "forms/Form.h"

// Without a display the screen is 1024 x 768, or the size that SetHeadlessSize fixed (which also
// overrides a real display, for tests).
class TScreen {
 public:
  int32_t Width() const;
  int32_t Height() const;
  void SetHeadlessSize(int32_t width, int32_t height);
  // True when some part of bounds lies on the usable area of a display, where the user can
  // reach it; headless, on the one screen of the headless size at 0, 0.
  bool Shows(const TBounds& bounds) const;

 private:
  bool HeadlessShows(const TBounds& bounds) const;

  int32_t FWidth = 1024;
  int32_t FHeight = 768;
  bool FHeadless = false;
};

extern TScreen Screen;
