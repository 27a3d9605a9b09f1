#include "app/Settings.h"

#include "app/Main.h"
#include "platform/FileSystem.h"
#include "platform/Form.h"
#include "platform/IniFile.h"

namespace {

const std::string Section = "SETTINGS";

// A new window is 393 x 142 pixels, centred on the primary screen.
constexpr int32_t DefaultWidth = 393;
constexpr int32_t DefaultHeight = 142;

}  // namespace

std::string GetSettingsFile() {
  const std::string exe = ExecutablePath();
  return exe.substr(0, exe.rfind(PathDelim) + 1) + "Settings.ini";
}

// Each routine below works through its own file object. Any failure (a write the file system
// refuses, above all) ends the routine at that key: what was done before stays, the rest is not
// done, nothing is reported. The object is released once, by leaving its scope.

void LoadNormalBounds(const std::string& fileName) {
  if (!App) return;
  try {
    const TIniFile ini(fileName);
    App->SetWidth(ini.ReadInteger(Section, "Window width before maximize", App->Width()));
    App->SetHeight(ini.ReadInteger(Section, "Window height before maximize", App->Height()));
    App->SetLeft(ini.ReadInteger(Section, "Window left before maximize", App->Left()));
    App->SetTop(ini.ReadInteger(Section, "Window top before maximize", App->Top()));
  } catch (...) {
  }
}

void LoadSettings(const std::string& fileName) {
  if (!App) return;
  try {
    const TIniFile ini(fileName);
    App->Edit1.SetText(ini.ReadString(Section, "Path", std::string()));
    SelectedFolder = App->Edit1.Text();
    if (ini.ReadBool(Section, "Window state", false)) {
      // Restoring returns the window to the bounds it has now, those LoadNormalBounds applied.
      App->SetWindowState(wsMaximized);
      return;
    }
    App->SetWindowState(wsNormal);
    App->SetWidth(ini.ReadInteger(Section, "Window width", DefaultWidth));
    App->SetHeight(ini.ReadInteger(Section, "Window height", DefaultHeight));
    App->SetLeft(ini.ReadInteger(Section, "Window left", Screen.Width() / 2 - DefaultWidth / 2));
    App->SetTop(ini.ReadInteger(Section, "Window top", Screen.Height() / 2 - DefaultHeight / 2));
  } catch (...) {
  }
}

void SaveSettings(const std::string& fileName) {
  if (!App) return;
  try {
    TIniFile ini(fileName);
    const bool maximized = App->WindowState() == wsMaximized;
    ini.WriteInteger(Section, "Window width", App->Width());
    ini.WriteInteger(Section, "Window height", App->Height());
    ini.WriteInteger(Section, "Window left", App->Left());
    ini.WriteInteger(Section, "Window top", App->Top());
    ini.WriteBool(Section, "Window state", maximized);
    ini.WriteString(Section, "Path", App->Edit1.Text());
  } catch (...) {
  }
}

void SaveNormalBounds(const std::string& fileName) {
  if (!App) return;
  try {
    TIniFile ini(fileName);
    ini.WriteInteger(Section, "Window width before maximize", App->Width());
    ini.WriteInteger(Section, "Window height before maximize", App->Height());
    ini.WriteInteger(Section, "Window left before maximize", App->Left());
    ini.WriteInteger(Section, "Window top before maximize", App->Top());
  } catch (...) {
  }
}
