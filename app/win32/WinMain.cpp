// Zorvane.exe: creates the main form's window and runs the message loop until it closes.
#include <windows.h>
// after windows.h, which they build on
#include <commctrl.h>
#include <objbase.h>

#include "app/Main.h"
#include "app/win32/AppWindow.h"
#include "app/win32/SettingsPlaces.h"
#include "forms/win32/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The shell's folder browser needs COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  TWin32SettingsPlaces settingsPlaces;
  SetSettingsPlaces(&settingsPlaces);
  int exitCode = 1;
  {
    TAppWindow window;
    if (window.Create()) {
      window.Show();
      exitCode = Application.Run();
    }
  }
  SetSettingsPlaces(nullptr);
  SelectedFolder.clear();
  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}
