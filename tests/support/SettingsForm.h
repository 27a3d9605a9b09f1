// The settings tests' form and fixture: a headless main form placed as designed, whose bounds
// the tests read and set, and runs of the program as the settings routines see them, with the
// settings file in a temporary folder of its own and a screen of 1024 x 768.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Main.h"
#include "app/Settings.h"
#include "forms/Form.h"
#include "forms/Screen.h"
#include "tests/support/QuietServices.h"
#include "tests/support/TempDir.h"

// The form's bounds before any settings are applied, as the form's description places it.
constexpr TBounds Designed{684, 370, 391, 144};

class TSettingsForm final : public TApp {
 public:
  explicit TSettingsForm(TAppServices& services) : TApp(services) { Place(Designed); }
  TBounds Now() const { return Bounds(); }
  void Place(const TBounds& b) { SetBounds(b); }
};

class SettingsFormTest : public ::testing::Test {
 protected:
  SettingsFormTest() { Screen.SetHeadlessSize(1024, 768); }
  ~SettingsFormTest() override {
    Form.reset();
    App = nullptr;
  }

  // A new main form, as the program creates it, before the settings are loaded.
  void NewForm() {
    Form.reset();
    Form = std::make_unique<TSettingsForm>(Services);
    App = Form.get();
    SelectedFolder.clear();
  }
  // A new form with the settings loaded: at its creation (LoadNormalBounds) and its first
  // showing (LoadSettings).
  void StartRun() {
    NewForm();
    LoadNormalBounds(FileName);
    LoadSettings(FileName);
  }

  TTempDir Dir;
  const std::string FileName = Dir.Path() + "Settings.ini";
  TNoServices Services;
  std::unique_ptr<TSettingsForm> Form;
};
