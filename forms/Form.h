// The form classes: a form's outer bounds and window state, and the text of an edit box. A form
// without a window (headless) keeps these values itself, so the form's logic runs and is tested
// without a display; a real window (forms/win32/Window.h) attaches a peer that applies them.
// Bounds are in pixels at 96 dots per inch, whatever the screen's resolution: only the real
// window's peer converts them to the screen's pixels.
#pragma once

#include <cstdint>
#include <string>

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

struct TBounds {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

// What a real window does for its form. Bounds are the outer bounds, in 96-dpi pixels.
class TWindowPeer {
 public:
  virtual ~TWindowPeer() = default;
  virtual TBounds GetBounds() const = 0;
  virtual void SetBounds(const TBounds& bounds) = 0;
  virtual TWindowState GetWindowState() const = 0;
  // Maximizing keeps the normal bounds; restoring returns the window to them.
  virtual void SetWindowState(TWindowState state) = 0;
};

class TForm {
 public:
  virtual ~TForm() = default;

  int32_t Width() const { return Bounds().Width; }
  int32_t Height() const { return Bounds().Height; }
  int32_t Left() const { return Bounds().Left; }
  int32_t Top() const { return Bounds().Top; }
  void SetWidth(int32_t value) { SetBound(&TBounds::Width, value); }
  void SetHeight(int32_t value) { SetBound(&TBounds::Height, value); }
  void SetLeft(int32_t value) { SetBound(&TBounds::Left, value); }
  void SetTop(int32_t value) { SetBound(&TBounds::Top, value); }

  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);

  // Attaches the real window (or detaches it with nullptr); the form does not own it.
  void SetPeer(TWindowPeer* peer) { FPeer = peer; }

 protected:
  TBounds Bounds() const;
  void SetBounds(const TBounds& bounds);
  void SetBound(int32_t TBounds::*bound, int32_t value);

 private:
  TWindowPeer* FPeer = nullptr;
  // Headless state: the bounds shown now, and those to return to from maximized.
  TBounds FBounds;
  TBounds FNormalBounds;
  TWindowState FWindowState = wsNormal;
};

// A single-line edit box's text; a real edit control attaches a peer.
class TEditPeer {
 public:
  virtual ~TEditPeer() = default;
  virtual std::string GetText() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

class TEdit {
 public:
  std::string Text() const { return FPeer ? FPeer->GetText() : FText; }
  void SetText(const std::string& text);
  void SetPeer(TEditPeer* peer) { FPeer = peer; }

 private:
  TEditPeer* FPeer = nullptr;
  std::string FText;
};
