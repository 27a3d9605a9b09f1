// Where Windows lets the program keep Settings.ini: the executable's folder when a file can be
// created there, and the user's local application data folder, as the shell knows it
// (SHGetKnownFolderPath), or else as %LOCALAPPDATA% names it.
#pragma once

#include "app/Settings.h"

class TWin32SettingsPlaces final : public TSettingsPlaces {
 public:
  std::string ExecutableFolder() override;
  bool CanCreateFileIn(const std::string& folder) override;
  std::string LocalAppDataFolder() override;
  bool CreateFolder(const std::string& folder) override;
};
