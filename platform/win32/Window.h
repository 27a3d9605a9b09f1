// A window owned by one C++ object, and the peers that let a form's bounds, window state and
// edit boxes act on real windows. The window procedure finds the object (stored at WM_NCCREATE)
// and hands it each message; an error that a handler lets escape is caught there and shown by
// the application's error handler, since no exception may cross the system's frames.
#pragma once

#include <windows.h>

#include <string>

#include "platform/Form.h"

class TWin32Window {
 public:
  TWin32Window() = default;
  virtual ~TWin32Window();
  TWin32Window(const TWin32Window&) = delete;
  TWin32Window& operator=(const TWin32Window&) = delete;

  HWND Handle() const { return FHandle; }

 protected:
  // Registers className once for this kind of window, with the given icons and background.
  static void RegisterWindowClass(const wchar_t* className, HICON icon, HICON smallIcon);
  // Creates the window; the object receives its messages from WM_NCCREATE on.
  bool CreateHandle(const wchar_t* className, const std::wstring& caption, DWORD style,
                    DWORD exStyle, int left, int top, int width, int height);
  // One message; the default handling is DefWindowProcW.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND FHandle = nullptr;
};

// A top-level window's outer bounds and state. Before the window is first shown, the state is
// kept here and applied by Show, so that a window meant to open maximized opens so.
class TWin32FormPeer final : public TWindowPeer {
 public:
  explicit TWin32FormPeer(HWND window) : FWindow(window) {}
  TBounds GetBounds() const override;
  void SetBounds(const TBounds& bounds) override;
  TWindowState GetWindowState() const override;
  void SetWindowState(TWindowState state) override;
  // Makes the window visible in the state set so far.
  void Show();

 private:
  HWND FWindow;
  TWindowState FStateBeforeShow = wsNormal;
};

// A single-line edit control's text.
class TWin32EditPeer final : public TEditPeer {
 public:
  explicit TWin32EditPeer(HWND edit) : FEdit(edit) {}
  std::string GetText() const override;
  void SetText(const std::string& text) override;

 private:
  HWND FEdit;
};

// The text of any window.
std::string WindowText(HWND window);
