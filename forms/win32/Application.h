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
  // Answers the messages waiting, without waiting for more, in the middle of a long task on
  // this thread: the windows paint and are never taken for hung. The user's keys and clicks on
  // the windows' client areas are left aside, as under a modal box, so that nothing the form
  // offers begins meanwhile; the frame's own (move, minimize, close) and Alt+F4 are answered.
  void ProcessMessages();

  // Shows an error that no handler caught in the error box: the application title as caption,
  // the error icon, and the message with a full stop appended when it ends in a letter or digit.
  void HandleException(const std::exception_ptr& error);

 private:
  std::string FTitle;
  HWND FMainWindow = nullptr;
};

extern TApplication Application;
