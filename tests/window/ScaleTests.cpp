// The window's one conversion between the form's 96-dpi numbers and the screen's pixels, and the
// smallest window it allows, without a window: the arithmetic the window peer applies.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "forms/win32/Screen.h"
#include "forms/win32/Window.h"

namespace {

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

std::string Describe(const TBounds& b) {
  return std::to_string(b.Left) + "," + std::to_string(b.Top) + " " + std::to_string(b.Width) +
         "x" + std::to_string(b.Height);
}

constexpr SIZE DesignClient = {385, 115};
const int Dpis[] = {96, 120, 144, 168, 192};

TEST(Scale, EverySavedNumberComesBackUnchangedThroughTheScreenAtEveryDpi) {
  // What was loaded is shown at dpi; what is shown is saved. Every value a window's bounds can
  // take on screens up to 8K, and beyond, negative ones included.
  for (const int dpi : Dpis) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    int failures = 0;
    for (int32_t value = -20000; value <= 20000 && failures < 5; ++value) {
      const int32_t back = ToDesignPixels(ToScreenPixels(value, dpi), dpi);
      if (back != value) {
        ADD_FAILURE() << value << " comes back as " << back;
        ++failures;
      }
    }
  }
}

TEST(Scale, BoundsThatFitTheMinimumComeBackUnchangedAsAWholeWindow) {
  // The frame of 96 dpi: 393 x 142 then holds the designed client area exactly.
  const SIZE frame = {8, 27};
  for (const int dpi : Dpis) {
    for (int32_t width = 393; width < 900; width += 7) {
      for (int32_t height = 142; height < 500; height += 11) {
        const TBounds bounds{-width / 3, height / 2 - 100, width, height};
        const TBounds back = DesignBounds(ScreenRect(bounds, dpi, frame, DesignClient), dpi);
        if (Describe(back) != Describe(bounds)) {
          ADD_FAILURE() << "dpi " << dpi << ": " << Describe(bounds) << " comes back as "
                        << Describe(back);
          return;
        }
      }
    }
  }
}

TEST(Scale, TheWindowIsScaledAndNeverSmallerThanTheDesignedClientArea) {
  // frame: the outer size minus the client size in screen pixels, as the system draws it.
  const struct {
    int dpi;
    SIZE frame;
    TBounds bounds;
    const char* screen;
  } rows[] = {
      {96, {8, 27}, {100, 60, 393, 142}, "100,60 393x142"},
      {120, {8, 29}, {100, 60, 393, 142}, "125,75 491x178"},
      {144, {8, 31}, {100, 60, 393, 142}, "150,90 590x213"},
      {168, {10, 35}, {100, 60, 393, 142}, "175,105 688x249"},
      {192, {10, 39}, {100, 60, 393, 142}, "200,120 786x284"},
      // A hand-edited small size, or a thicker frame: the client area stays 385 x 115 scaled.
      {96, {8, 27}, {0, 0, 50, 20}, "0,0 393x142"},
      {120, {8, 29}, {-10, -10, 1, 1}, "-13,-13 489x173"},
      {144, {8, 31}, {0, 0, 300, 100}, "0,0 586x204"},
      {192, {10, 39}, {0, 0, 0, 0}, "0,0 780x269"},
      {96, {20, 50}, {0, 0, 393, 142}, "0,0 405x165"},
      {144, {20, 50}, {0, 0, 393, 142}, "0,0 598x223"},
      // A larger size is kept as it is.
      {144, {8, 31}, {0, 0, 1000, 600}, "0,0 1500x900"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("dpi " + std::to_string(row.dpi) + ", " + Describe(row.bounds));
    EXPECT_EQ(Describe(ScreenRect(row.bounds, row.dpi, row.frame, DesignClient)), row.screen);
  }
}

TEST(Scale, ScreenPixelsReadAs96DpiNumbers) {
  const struct {
    int dpi;
    RECT screen;
    const char* bounds;
  } rows[] = {
      {96, {-20, 35, 380, 185}, "-20,35 400x150"},
      {120, {125, 75, 616, 253}, "100,60 393x142"},
      {144, {150, 90, 740, 303}, "100,60 393x142"},
      {144, {0, 0, 1024, 738}, "0,0 683x492"},  // a maximized window
      {192, {-7, -7, 2055, 1543}, "-4,-4 1031x775"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("dpi " + std::to_string(row.dpi) + ", " + Describe(row.screen));
    EXPECT_EQ(Describe(DesignBounds(row.screen, row.dpi)), row.bounds);
  }
}

TEST(Scale, HandEditedNumbersNearThe32BitLimitsDoNotOverflow) {
  for (const int dpi : Dpis) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    EXPECT_GT(ToScreenPixels(INT32_MAX, dpi), 0);
    EXPECT_LT(ToScreenPixels(INT32_MIN, dpi), 0);
    const RECT r = ScreenRect(TBounds{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX}, dpi, SIZE{8, 31},
                              DesignClient);
    EXPECT_GT(r.right, r.left);
    EXPECT_GT(r.bottom, r.top);
  }
}

}  // namespace
