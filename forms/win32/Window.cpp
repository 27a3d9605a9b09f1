#include "forms/win32/Window.h"

#include <exception>

#include "forms/win32/Application.h"
#include "forms/win32/Screen.h"
#include "platform/win32/Utf16.h"

TWin32Window::~TWin32Window() {
  if (FHandle) {
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
  }
}

void TWin32Window::RegisterWindowClass(const wchar_t* className, HICON icon, HICON smallIcon) {
  WNDCLASSEXW cls = {};
  cls.cbSize = sizeof cls;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &cls)) return;
  cls.lpfnWndProc = WindowProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hIcon = icon;
  cls.hIconSm = smallIcon;
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = className;
  RegisterClassExW(&cls);
}

bool TWin32Window::CreateHandle(const wchar_t* className, const std::wstring& caption, DWORD style,
                                DWORD exStyle, int left, int top, int width, int height) {
  CreateWindowExW(exStyle, className, caption.c_str(), style, left, top, width, height, nullptr,
                  nullptr, GetModuleHandleW(nullptr), this);
  return FHandle != nullptr;
}

LRESULT TWin32Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(FHandle, message, wParam, lParam);
}

LRESULT CALLBACK TWin32Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWin32Window* self;
  if (message == WM_NCCREATE) {
    self = static_cast<TWin32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->FHandle = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->FHandle = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    // The command that raised it ends here; the window goes on.
    Application.HandleException(std::current_exception());
    return 0;
  }
}

namespace {

// rcNormalPosition is in workspace coordinates: relative to the work area of the window's
// monitor, which starts below or beside a taskbar at the top or left.
POINT WorkspaceOffset(HWND window) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
    return POINT{0, 0};
  return POINT{monitor.rcWork.left - monitor.rcMonitor.left,
               monitor.rcWork.top - monitor.rcMonitor.top};
}

}  // namespace

RECT ScreenRect(const TBounds& bounds, int dpi, SIZE frame, SIZE minClient) {
  const LONG left = ToScreenPixels(bounds.Left, dpi);
  const LONG top = ToScreenPixels(bounds.Top, dpi);
  const LONG width = ToScreenPixels(bounds.Width, dpi);
  const LONG height = ToScreenPixels(bounds.Height, dpi);
  const LONG minWidth = ToScreenPixels(minClient.cx, dpi) + frame.cx;
  const LONG minHeight = ToScreenPixels(minClient.cy, dpi) + frame.cy;
  return RECT{left, top, left + (width < minWidth ? minWidth : width),
              top + (height < minHeight ? minHeight : height)};
}

TBounds DesignBounds(const RECT& screen, int dpi) {
  return TBounds{ToDesignPixels(screen.left, dpi), ToDesignPixels(screen.top, dpi),
                 ToDesignPixels(screen.right - screen.left, dpi),
                 ToDesignPixels(screen.bottom - screen.top, dpi)};
}

TWin32FormPeer::TWin32FormPeer(HWND window, int dpi, SIZE minClient)
    : FWindow(window), FDpi(dpi), FMinClient(minClient) {
  Frame();
}

SIZE TWin32FormPeer::Frame() const {
  // A minimized window has no client area to measure: its frame is the one measured before.
  RECT client, outer;
  if (!IsIconic(FWindow) && GetClientRect(FWindow, &client) && GetWindowRect(FWindow, &outer))
    FFrame =
        SIZE{outer.right - outer.left - client.right, outer.bottom - outer.top - client.bottom};
  return FFrame;
}

TBounds TWin32FormPeer::GetBounds() const {
  RECT r;
  if (IsIconic(FWindow)) {
    // A minimized window's rectangle is its icon's: report where it will be restored to.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(FWindow, &placement);
    const POINT offset = WorkspaceOffset(FWindow);
    r = placement.rcNormalPosition;
    OffsetRect(&r, offset.x, offset.y);
  } else {
    GetWindowRect(FWindow, &r);
  }
  return DesignBounds(r, FDpi);
}

void TWin32FormPeer::SetBounds(const TBounds& bounds) {
  const RECT r = ScreenRect(bounds, FDpi, Frame(), FMinClient);
  if (IsZoomed(FWindow) || IsIconic(FWindow)) {
    // Not shown at its normal bounds now: they become the bounds it is restored to.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(FWindow, &placement);
    const POINT offset = WorkspaceOffset(FWindow);
    placement.rcNormalPosition = r;
    OffsetRect(&placement.rcNormalPosition, -offset.x, -offset.y);
    placement.showCmd = IsZoomed(FWindow) ? SW_SHOWMAXIMIZED : SW_SHOWMINNOACTIVE;
    SetWindowPlacement(FWindow, &placement);
    return;
  }
  SetWindowPos(FWindow, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

TWindowState TWin32FormPeer::GetWindowState() const {
  if (!IsWindowVisible(FWindow)) return FStateBeforeShow;
  if (IsZoomed(FWindow)) return wsMaximized;
  if (IsIconic(FWindow)) return wsMinimized;
  return wsNormal;
}

void TWin32FormPeer::SetWindowState(TWindowState state) {
  if (!IsWindowVisible(FWindow)) {
    FStateBeforeShow = state;
    return;
  }
  if (state == GetWindowState()) return;
  ShowWindow(FWindow, state == wsMaximized   ? SW_MAXIMIZE
                      : state == wsMinimized ? SW_MINIMIZE
                                             : SW_RESTORE);
}

void TWin32FormPeer::Show() {
  ShowWindow(FWindow, FStateBeforeShow == wsMaximized   ? SW_SHOWMAXIMIZED
                      : FStateBeforeShow == wsMinimized ? SW_SHOWMINIMIZED
                                                        : SW_SHOWNORMAL);
}

std::string WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return SystemNameToUtf8(text);
}

std::string TWin32EditPeer::GetText() const { return WindowText(FEdit); }

// The folder box holds a path, which may name a folder the browser gave: the text goes in and
// comes out exactly, an unpaired surrogate too, so that a run never works on another folder.
void TWin32EditPeer::SetText(const std::string& text) {
  SetWindowTextW(FEdit, Utf8ToSystemName(text).c_str());
}
