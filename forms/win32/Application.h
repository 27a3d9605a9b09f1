// The application object of the Win32 form layer: the title, the main window, the message loop
// with the dialog keys (Tab, Enter, Escape, access keys), and the handler of uncaught errors.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

class TApplication {
 public:
  // The taskbar text and the caption of every plain message box.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& title) { FTitle = title; }

  // The window whose controls the loop steers by keyboard, and the owner of the dialogs.
  HWND MainWindow() const { return FMainWindow; }
  void SetMainWindow(HWND window) { FMainWindow = window; }

  // Runs the message loop until the main window has gone; returns the exit code.
  int Run();

  // Shows an error that no handler caught in the error box: the application title as caption,
  // the error icon, and the message with a full stop appended when it ends in a letter or digit.
  void HandleException(const std::exception_ptr& error);

 private:
  std::string FTitle;
  HWND FMainWindow = nullptr;
};

extern TApplication Application;
