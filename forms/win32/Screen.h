// The screen's resolution and the one conversion between it and the form's numbers: the form,
// the settings and Settings.ini count in pixels at 96 dots per inch, as the window was designed;
// only the Win32 window code turns them into the screen's pixels and back.
#pragma once

#include <cstdint>

constexpr int DesignDpi = 96;

// The system's dots per inch (the program is system-DPI aware, so this is the real value).
int ScreenDpi();

// 96-dpi pixels to screen pixels at dpi, and back, rounded to nearest (MulDiv). Scaling a value
// up and then down again gives it back unchanged at every dpi of 96 and above.
int32_t ToScreenPixels(int32_t designPixels, int dpi);
int32_t ToDesignPixels(int32_t screenPixels, int dpi);
