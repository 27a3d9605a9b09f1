#include "forms/win32/Application.h"

#include "forms/win32/Dialogs.h"
#include "platform/Exception.h"

TApplication Application;

int TApplication::Run() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The dialog manager gives the main window what a dialog has: Tab order, Enter for the
    // default button, Alt with a letter for an access key.
    if (FMainWindow && IsDialogMessageW(FMainWindow, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

namespace {

// Keys and clicks meant for a window's content; the frame's clicks and Alt+F4 are not.
bool IsContentInput(const MSG& msg) {
  if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) return false;
  return (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
         (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST);
}

}  // namespace

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the message loop, which ends on it once the task is over.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (IsContentInput(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void TApplication::HandleException(const std::exception_ptr& error) {
  std::string message;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown error";
  }
  ShowErrorBox(ErrorBoxText(message));
}
