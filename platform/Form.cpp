#include "platform/Form.h"

TScreen Screen;

TBounds TForm::Bounds() const { return FPeer ? FPeer->GetBounds() : FBounds; }

void TForm::SetBounds(const TBounds& bounds) {
  if (FPeer) {
    FPeer->SetBounds(bounds);
    return;
  }
  FBounds = bounds;
  if (FWindowState == wsNormal) FNormalBounds = bounds;
}

// Each bound is set alone, the others kept as the window has them now.
void TForm::SetBound(int32_t TBounds::*bound, int32_t value) {
  TBounds b = Bounds();
  b.*bound = value;
  SetBounds(b);
}

TWindowState TForm::WindowState() const { return FPeer ? FPeer->GetWindowState() : FWindowState; }

void TForm::SetWindowState(TWindowState state) {
  if (FPeer) {
    FPeer->SetWindowState(state);
    return;
  }
  if (state == FWindowState) return;
  if (FWindowState == wsNormal) FNormalBounds = FBounds;
  FWindowState = state;
  // Headless, a maximized form covers the primary screen, as a real one would.
  if (state == wsMaximized) FBounds = TBounds{0, 0, Screen.Width(), Screen.Height()};
  if (state == wsNormal) FBounds = FNormalBounds;
}

void TEdit::SetText(const std::string& text) {
  if (FPeer)
    FPeer->SetText(text);
  else
    FText = text;
}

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
