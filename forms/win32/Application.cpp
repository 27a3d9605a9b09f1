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
