#include "forms/Form.h"

#include "forms/Screen.h"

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
