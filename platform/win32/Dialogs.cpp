#include "platform/win32/Dialogs.h"

#include <windows.h>
// after windows.h, which it builds on
#include <shlobj.h>

#include "platform/win32/Application.h"
#include "platform/win32/Utf16.h"

namespace {

// What to do to the next message box of this thread as it is activated, before it is seen.
struct TBoxSetup {
  bool YesNo;
};
thread_local TBoxSetup* PendingBox = nullptr;

void CentreOnScreen(HWND window) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  RECT box;
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor) ||
      !GetWindowRect(window, &box))
    return;
  const RECT& screen = monitor.rcMonitor;
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  SetWindowPos(window, nullptr, screen.left + (screen.right - screen.left - width) / 2,
               screen.top + (screen.bottom - screen.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && PendingBox) {
    const HWND box = reinterpret_cast<HWND>(wParam);
    if (PendingBox->YesNo) {
      // An OK/Cancel box renamed Yes/No: unlike an MB_YESNO box, it answers Escape and the close
      // box with its Cancel button, which is "No" here.
      SetDlgItemTextW(box, IDOK, L"&Yes");
      SetDlgItemTextW(box, IDCANCEL, L"&No");
    }
    CentreOnScreen(box);
    PendingBox = nullptr;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

int ShowBox(const std::string& text, const std::string& caption, UINT type, bool yesNo) {
  TBoxSetup setup{yesNo};
  const HHOOK hook = SetWindowsHookExW(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
  PendingBox = &setup;
  // Before the main window is shown there is nothing to own the box: it then disables every
  // window of the thread instead.
  HWND owner = Application.MainWindow();
  if (owner && !IsWindowVisible(owner)) owner = nullptr;
  const int answer = MessageBoxW(owner, Utf8ToUtf16(text).c_str(), Utf8ToUtf16(caption).c_str(),
                                 type | (owner ? MB_APPLMODAL : MB_TASKMODAL));
  PendingBox = nullptr;
  if (hook) UnhookWindowsHookEx(hook);
  return answer;
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM startFolder) {
  if (message == BFFM_INITIALIZED && startFolder)
    SendMessageW(window, BFFM_SETSELECTIONW, TRUE, startFolder);
  return 0;
}

}  // namespace

void TWin32Dialogs::ShowMessage(const std::string& text) {
  ShowBox(text, Application.Title(), MB_OK, false);
}

bool TWin32Dialogs::Confirm(const std::string& text) {
  return ShowBox(text, "Confirm", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1, true) == IDOK;
}

void ShowInformation(const std::string& text) {
  ShowBox(text, "Information", MB_OK | MB_ICONINFORMATION, false);
}

void ShowErrorBox(const std::string& text) {
  ShowBox(text, Application.Title(), MB_OK | MB_ICONERROR, false);
}

bool BrowseForFolder(const std::string& caption, const std::string& startFolder,
                     std::string& chosen) {
  const std::wstring title = Utf8ToUtf16(caption);
  const std::wstring start = Utf8ToUtf16(startFolder);
  wchar_t displayName[MAX_PATH] = {};
  BROWSEINFOW info = {};
  info.hwndOwner = Application.MainWindow();
  info.pidlRoot = nullptr;  // the whole shell namespace
  info.pszDisplayName = displayName;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseCallback;
  info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  const PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&info);
  if (!folder) return false;
  wchar_t path[MAX_PATH] = {};
  const bool named = SHGetPathFromIDListW(folder, path) != FALSE;
  CoTaskMemFree(folder);
  if (!named) return false;
  chosen = Utf16ToUtf8(path);
  return true;
}
