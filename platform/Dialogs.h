// How a command talks to the user: a plain message and a Yes/No confirmation, both modal.
// The window, the console tool and the tests each supply their own.
#pragma once

#include <string>

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // The plain message box: caption the application title, no icon, one "OK" button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The confirmation dialog: caption "Confirm", question icon, "&Yes" (default) and "&No".
  // True only when the user answers Yes.
  virtual bool Confirm(const std::string& text) = 0;
  // Before each photo of a run: the window answers its waiting messages there, so that it
  // paints and is never taken for hung; the console tool tells whether it was asked to stop.
  // False ends the run before that photo.
  virtual bool BeforePhoto() { return true; }
};
