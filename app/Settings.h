// The settings file "Settings.ini" beside the executable: the window's bounds and state and the
// last folder. Each routine opens, uses and releases its own file object; failures are silent.
#pragma once

#include <string>

std::string GetSettingsFile();
void LoadNormalBounds(const std::string& fileName);
void LoadSettings(const std::string& fileName);
void SaveSettings(const std::string& fileName);
void SaveNormalBounds(const std::string& fileName);
