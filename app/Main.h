// The main form TApp, its one instance App, and SelectedFolder, the folder a rename works on.
// The form's handlers are portable: what they need of the system beyond the form's bounds and
// edit boxes (title and caption, system menu, dialogs, folder browser) comes through TAppServices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Form.h"

// The message values the form's message handlers compare with, as Windows defines them.
constexpr uintptr_t scMaximize = 0xF030;  // SC_MAXIMIZE
constexpr uintptr_t htCaption = 2;        // HTCAPTION
// Command ids of the items that the form appends to its system menu.
constexpr uint32_t cmSeparator = 1028;
constexpr uint32_t cmInfo = 1025;

// A moment in local time, to the second.
struct TLocalTime {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0;
};

// What the form's handlers ask of the application, the window system and the shell. The window
// supplies the real ones; the tests supply a scripted set.
class TAppServices {
 public:
  virtual ~TAppServices() = default;

  // The application title: the taskbar text and the caption of every plain message box.
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Append to the end of the form's own copy of its system menu.
  virtual void AppendSystemMenuSeparator(uint32_t id) = 0;
  virtual void AppendSystemMenuItem(uint32_t id, const std::string& text) = 0;

  // The plain message box and the confirmation.
  virtual TDialogs& Dialogs() = 0;
  // The information dialog: caption "Information", information icon, one "OK"; modal, centred.
  virtual void ShowInformation(const std::string& text) = 0;
  // The shell's folder browser, modal, offering file-system folders only, with caption shown
  // above the tree and startFolder preselected when it is not empty. True when the user
  // confirmed a folder; chosen is then its full path. A browser that cannot be shown is a cancel.
  virtual bool BrowseForFolder(const std::string& caption, const std::string& startFolder,
                               std::string& chosen) = 0;

  // The program's arguments after its own path.
  virtual std::vector<std::string> Arguments() = 0;
  // A file's last-write time in local time; false when the file cannot be read.
  virtual bool FileLocalTime(const std::string& path, TLocalTime& time) = 0;
  // The user's regional short date and long time formats.
  virtual std::string FormatShortDate(const TLocalTime& time) = 0;
  virtual std::string FormatLongTime(const TLocalTime& time) = 0;
};

class TApp : public TForm {
 public:
  // Stores itself in App first, so that everything the construction runs finds the form there.
  explicit TApp(TAppServices& services);
  ~TApp() override;
  TApp(const TApp&) = delete;
  TApp& operator=(const TApp&) = delete;

  TEdit Edit1;  // the folder box
  TEdit Edit2;  // the text to add

  // Dropped files: shows each path in turn. The window accepts no drops (it takes a folder,
  // which "..." or typing gives), so nothing in the program calls this.
  void AcceptFiles(const std::vector<std::string>& paths);
  // Title, caption, the system menu's extra items, then the bounds from before the last maximize.
  void FormCreate();
  // The saved folder, window state and bounds; then the first argument, if any, in a message box.
  void FormShow();
  void FormClose();
  // "...": the folder browser over SelectedFolder; a confirmed folder fills Edit1.
  void Button1Click();
  // "&Rename": the rename run over SelectedFolder. Errors the EXIF reader raises are not caught.
  void Button2Click();
  // WM_SYSCOMMAND with its command value, and WM_NCLBUTTONDBLCLK with its hit-test code. True
  // when the form handled the message; false hands it to the system's default handling.
  bool WMSysCommand(uintptr_t command);
  bool WMNCLButtonDblClk(uintptr_t hitTest);

  // The executable's last-write time in local time, to the even second below, as the user's
  // short date followed, unless the time is exactly midnight, by a blank and the long time.
  std::string GetBuildDate();
  // The about box: product and version, authors, build date, the executable's folder, credits.
  std::string AboutText();

 private:
  TAppServices& FServices;
};

// The main form; set before the form's construction completes.
extern TApp* App;
// The folder that a rename run works on: empty at start, loaded from the settings, set by "...".
extern std::string SelectedFolder;
