#include "app/Settings.h"

#include "app/Main.h"
#include "forms/Form.h"
#include "forms/Screen.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace {

const std::string Section = "SETTINGS";
const std::string FileName = "Settings.ini";

// The four bounds keys and the form's property each one holds. The "before maximize" group is
// the same four names with a suffix.
struct TBoundsKey {
  const char* Name;
  int32_t (TForm::*Get)() const;
  void (TForm::*Set)(int32_t);
};
const TBoundsKey BoundsKeys[] = {
    {"Window width", &TForm::Width, &TForm::SetWidth},
    {"Window height", &TForm::Height, &TForm::SetHeight},
    {"Window left", &TForm::Left, &TForm::SetLeft},
    {"Window top", &TForm::Top, &TForm::SetTop},
};
const std::string BeforeMaximize = " before maximize";

// A new window is 393 x 142 pixels, centred on the primary screen.
constexpr int32_t DefaultWidth = 393;
constexpr int32_t DefaultHeight = 142;
int32_t DefaultLeft() { return Screen.Width() / 2 - DefaultWidth / 2; }
int32_t DefaultTop() { return Screen.Height() / 2 - DefaultHeight / 2; }

// Beside the executable and nowhere else.
class TExecutableFolderOnly final : public TSettingsPlaces {
 public:
  std::string ExecutableFolder() override { return FolderOf(ExecutablePath()); }
  bool CanCreateFileIn(const std::string&) override { return true; }
  std::string LocalAppDataFolder() override { return std::string(); }
  bool CreateFolder(const std::string&) override { return false; }
};

TExecutableFolderOnly ExecutableFolderOnly;
TSettingsPlaces* Places = &ExecutableFolderOnly;
std::string ChosenFile;  // empty until GetSettingsFile has decided

std::string ChooseSettingsFile() {
  const std::string besideExe = Places->ExecutableFolder() + FileName;
  if (EntryExists(besideExe)) return besideExe;
  const std::string local = Places->LocalAppDataFolder();
  const std::string own = local.empty() ? std::string() : local + "Zorvane" + PathDelim;
  if (!own.empty() && EntryExists(own + FileName)) return own + FileName;
  if (Places->CanCreateFileIn(Places->ExecutableFolder())) return besideExe;
  // Program Files, for one: a program that asks for no elevation gets no VirtualStore there.
  if (own.empty()) return besideExe;
  return Places->CreateFolder(own) ? own + FileName : besideExe;
}

// Bounds that no display shows (a monitor unplugged, a lower resolution, a hand-edited file)
// would leave the window where the user cannot reach it: it takes the default position instead
// and keeps its size. A window that is partly visible stays where it is.
void BringOntoScreen() {
  if (Screen.Shows(TBounds{App->Left(), App->Top(), App->Width(), App->Height()})) return;
  App->SetLeft(DefaultLeft());
  App->SetTop(DefaultTop());
}

}  // namespace

void SetSettingsPlaces(TSettingsPlaces* places) {
  Places = places ? places : &ExecutableFolderOnly;
  ChosenFile.clear();
}

std::string GetSettingsFile() {
  if (ChosenFile.empty()) ChosenFile = ChooseSettingsFile();
  return ChosenFile;
}

// Each routine below works through its own file object. Any failure (a write the file system
// refuses, above all) ends the routine at that key: what was done before stays, the rest is not
// done, nothing is reported. The object is released once, by leaving its scope.

void LoadNormalBounds(const std::string& fileName) {
  if (!App) return;
  try {
    const TIniFile ini(fileName);
    for (const TBoundsKey& key : BoundsKeys)
      (App->*key.Set)(ini.ReadInteger(Section, key.Name + BeforeMaximize, (App->*key.Get)()));
    BringOntoScreen();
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
    const int32_t defaults[] = {DefaultWidth, DefaultHeight, DefaultLeft(), DefaultTop()};
    for (size_t i = 0; i < 4; ++i)
      (App->*BoundsKeys[i].Set)(ini.ReadInteger(Section, BoundsKeys[i].Name, defaults[i]));
    BringOntoScreen();
  } catch (...) {
  }
}

void SaveSettings(const std::string& fileName) {
  if (!App) return;
  try {
    TIniFile ini(fileName);
    const bool maximized = App->WindowState() == wsMaximized;
    for (const TBoundsKey& key : BoundsKeys) ini.WriteInteger(Section, key.Name, (App->*key.Get)());
    ini.WriteBool(Section, "Window state", maximized);
    ini.WriteString(Section, "Path", App->Edit1.Text());
  } catch (...) {
  }
}

void SaveNormalBounds(const std::string& fileName) {
  if (!App) return;
  try {
    TIniFile ini(fileName);
    for (const TBoundsKey& key : BoundsKeys)
      ini.WriteInteger(Section, key.Name + BeforeMaximize, (App->*key.Get)());
  } catch (...) {
  }
}
