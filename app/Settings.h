// The settings file "Settings.ini": the window's bounds and state and the last folder. It lives
// beside the executable, or, when that folder cannot be written, in the user's local application
// data folder. Each routine opens, uses and releases its own file object; failures are silent.
#pragma once

#include <string>

// Where the settings file can be kept. The Windows program supplies the system's answers; tests
// supply their own folders.
class TSettingsPlaces {
 public:
  virtual ~TSettingsPlaces() = default;
  // The executable's folder, ending in a separator.
  virtual std::string ExecutableFolder() = 0;
  // True when a new file can be created in folder (so a settings file there can be replaced).
  virtual bool CanCreateFileIn(const std::string& folder) = 0;
  // The user's own folder for program data on this computer (%LOCALAPPDATA%), ending in a
  // separator; empty when there is none.
  virtual std::string LocalAppDataFolder() = 0;
  // Creates folder unless it exists; true when it exists afterwards.
  virtual bool CreateFolder(const std::string& folder) = 0;
};

// The places GetSettingsFile asks. Until one is set: the executable's folder and no other.
// Setting them makes the next GetSettingsFile decide afresh.
void SetSettingsPlaces(TSettingsPlaces* places);

// The settings file, decided at the first call and kept for the process, so the folders are
// asked once (a probe file beside the executable is what Controlled folder access reports):
// "Settings.ini" beside the executable when one is there; else "Zorvane\Settings.ini" in the
// local application data folder when one is there; else beside the executable when a file can
// be created in its folder; else in the local application data folder, created when missing.
// Without such a folder, beside the executable all the same (and a save then fails silently).
std::string GetSettingsFile();
void LoadNormalBounds(const std::string& fileName);
void LoadSettings(const std::string& fileName);
void SaveSettings(const std::string& fileName);
void SaveNormalBounds(const std::string& fileName);
