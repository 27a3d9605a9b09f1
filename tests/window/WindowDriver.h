// Drives Zorvane.exe from outside as a user would: starts it in a folder of its own, finds its
// window, controls and dialogs, reads them, and sends real mouse clicks and key presses.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// How long the driver waits for a window to appear or a state to be reached. Generous: under
// Wine a program's first start takes seconds.
constexpr DWORD WaitMilliseconds = 20000;

// A modal box as the user sees it.
struct TBox {
  HWND Handle = nullptr;
  std::string Caption;
  std::string Text;
  std::vector<std::string> Buttons;  // in creation order
  bool HasIcon = false;
};

// One run of the program. Ending it closes the window, or ends the process if it hangs.
class TZorvaneRun {
 public:
  // Starts exePath with its own folder as working folder and the given command-line tail.
  TZorvaneRun(const std::string& exePath, const std::string& arguments);
  ~TZorvaneRun();
  TZorvaneRun(const TZorvaneRun&) = delete;
  TZorvaneRun& operator=(const TZorvaneRun&) = delete;

  bool Started() const { return FProcess.hProcess != nullptr; }
  // The visible main window, waiting for it; nullptr when it does not come.
  HWND MainWindow();
  // The next visible modal box (a "#32770" window) of the program; nullptr when none comes.
  HWND WaitBox(DWORD milliseconds = WaitMilliseconds);
  // True when the program shows no box within the given time.
  bool NoBoxWithin(DWORD milliseconds);
  // Closes the main window (as its close box does) and waits for the program to end.
  bool Close();
  bool WaitExit(DWORD milliseconds = WaitMilliseconds);

 private:
  PROCESS_INFORMATION FProcess = {};
  HWND FMain = nullptr;
};

TBox ReadBox(HWND box);
std::string TextOf(HWND window);  // the text, asking the window itself (edit boxes too)
std::string ClassOf(HWND window);
// The child of parent with the given class and text (the first one when several match).
HWND FindChild(HWND parent, const std::string& className, const std::string& text);
// The child control whose id is id.
HWND ControlById(HWND parent, int id);
// The window's rectangle relative to its parent's client area.
RECT RectInParent(HWND window);

// Real input, delivered to whatever window is under the mouse or has the focus.
void BringToFront(HWND window);
void ClickAt(POINT screen, bool doubleClick = false);
void Click(HWND window);  // at its centre
void PressKey(WORD key, bool alt = false);
void TypeText(const std::string& text);

// Waits until test() holds, checking every few milliseconds.
template <typename Test>
bool WaitFor(Test test, DWORD milliseconds = WaitMilliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    if (test()) return true;
    if (GetTickCount64() > end) return false;
    Sleep(30);
  }
}
