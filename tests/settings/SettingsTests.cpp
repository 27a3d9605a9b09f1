// The settings routines over a headless form: what each run of the program loads and saves, the
// bounds before a maximize, a window brought back onto the screen, the places the file may live,
// and saves that the file system refuses, which leave the file whole and show nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/Main.h"
#include "app/Settings.h"
#include "platform/FileSystem.h"
#include "platform/StringList.h"
#include "tests/settings/SettingsFiles.h"
#include "tests/support/SettingsForm.h"

// Bounds compare and print whole in the checks below.
bool operator==(const TBounds& a, const TBounds& b) {
  // Both operators sit at global scope so that EXPECT_EQ can compare TBounds values field by field
  // and print all four fields when a check fails.
  return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
}

std::ostream& operator<<(std::ostream& out, const TBounds& b) {
  return out << "{left " << b.Left << ", top " << b.Top << ", " << b.Width << " x " << b.Height
             << "}";
}

namespace {

// One run of the program as the settings see it: the form is created (LoadNormalBounds) and
// shown (LoadSettings); the test then acts on it and closes it (SaveSettings).
class SettingsTest : public SettingsFormTest {
 protected:
  // Each test starts with one run already made, the form created and loaded from FileName; a test
  // that calls StartRun again plays the program's next start, which reads whatever the previous
  // Close left.
  SettingsTest() { StartRun(); }

  // Maximizing as the window does it: the normal bounds are saved first.
  void Maximize() {
    // The normal bounds go to the file before the state changes, so the "before maximize" keys
    // hold the bounds the window had while normal, not the maximized ones.
    SaveNormalBounds(FileName);
    Form->SetWindowState(wsMaximized);
  }
  void Close() { SaveSettings(FileName); }
  // The bytes are turned into a string unchanged, so the checks below see the exact line endings.
  std::string Text() const { return ReadText(Dir, "Settings.ini"); }

  // How often each key of the SETTINGS section occurs, by its name in upper case.
  std::map<std::string, int> KeyCounts() const {
    std::map<std::string, int> counts;
    bool inSection = false;
    std::string text = Text();
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      // A trailing carriage return is dropped so that CRLF and LF files count alike.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line.front() == '[') {
        // Any line starting with '[' opens a section; only the SETTINGS header, in any case, turns
        // counting on, and the next header turns it off again.
        inSection = SameTextIgnoringCase(line, "[SETTINGS]");
      } else if (inSection && line.find('=') != std::string::npos) {
        // The key is everything before the first '='; lines with no '=', such as blank ones, are
        // skipped.
        std::string name = line.substr(0, line.find('='));
        // Upper-casing merges "Path" and "PATH" into one count, so a key written twice under
        // different case shows as 2.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ++counts[name];
      }
    }
    return counts;
  }
};

TEST_F(SettingsTest, WithoutAFileTheWindowIsCentredAt393By142AndTheFolderEmpty) {
  EXPECT_EQ(Form->WindowState(), wsNormal);
  // With the headless screen of 1024 x 768 and the designed 393 x 142, the window is centred:
  // (1024 - 393) / 2 = 315.5 gives left 316 and (768 - 142) / 2 = 313 gives top 313.
  EXPECT_EQ(Form->Now(), (TBounds{316, 313, 393, 142}));
  EXPECT_EQ(Form->Edit1.Text(), "");
  EXPECT_EQ(SelectedFolder, "");
  // Loading alone must not create the settings file.
  EXPECT_TRUE(Dir.Names().empty()) << "loading wrote a file";
}

TEST_F(SettingsTest, TheDefaultsCentreTheWindowOnThePrimaryScreen) {
  Screen.SetHeadlessSize(1920, 1080);
  StartRun();
  // At 1920 x 1080: (1920 - 393) / 2 = 763.5 becomes 764 and (1080 - 142) / 2 = 469.
  EXPECT_EQ(Form->Now(), (TBounds{764, 469, 393, 142}));
  Screen.SetHeadlessSize(1366, 767);
  StartRun();
  // At 1366 x 767: 486.5 becomes 487 on the left while (767 - 142) / 2 = 312.5 becomes 312 on the
  // top, so the two half pixels are settled in opposite directions.
  EXPECT_EQ(Form->Now(), (TBounds{487, 312, 393, 142}));
}

TEST_F(SettingsTest, ClosingWritesTheSixPlainKeysInOrder) {
  Form->Place({-20, 35, 400, 150});
  Form->Edit1.SetText("C:\\Photos\\2024");
  Close();
  // A new file gets the platform's Eol on every line, and the keys come in the order width,
  // height, left, top, state, path; a negative left is written as is.
  EXPECT_EQ(Text(), "[SETTINGS]" + Eol + "Window width=400" + Eol + "Window height=150" + Eol +
                        "Window left=-20" + Eol + "Window top=35" + Eol + "Window state=0" + Eol +
                        "Path=C:\\Photos\\2024" + Eol);
}

TEST_F(SettingsTest, AWindowClosedNormalOpensAgainWhereItWasWithItsFolder) {
  Form->Place({-20, 35, 400, 150});
  Form->Edit1.SetText("D:\\Bilder");  // no final backslash, and none is added
  Close();
  StartRun();
  EXPECT_EQ(Form->WindowState(), wsNormal);
  EXPECT_EQ(Form->Now(), (TBounds{-20, 35, 400, 150}));
  EXPECT_EQ(Form->Edit1.Text(), "D:\\Bilder");
  EXPECT_EQ(SelectedFolder, "D:\\Bilder");
}

TEST_F(SettingsTest, AWindowClosedMaximizedOpensMaximizedAndRestoresToItsBoundsBefore) {
  Form->Place({100, 200, 393, 142});
  Maximize();
  Close();
  EXPECT_NE(Text().find("Window state=1"), std::string::npos);
  // The plain bounds keys hold the maximized bounds, which the next start does not read.
  EXPECT_NE(Text().find("Window width=1024"), std::string::npos);
  EXPECT_NE(Text().find("Window width before maximize=393"), std::string::npos);

  StartRun();
  EXPECT_EQ(Form->WindowState(), wsMaximized);
  Form->SetWindowState(wsNormal);
  // Restoring returns to the bounds read from the "before maximize" keys, 100, 200, 393 x 142.
  EXPECT_EQ(Form->Now(), (TBounds{100, 200, 393, 142}));
}

TEST_F(SettingsTest, WindowStateOneAloneOpensMaximizedAndRestoresToTheDesignedBounds) {
  WriteText(Dir, "Settings.ini", "[SETTINGS]\nWindow state=1\n");
  StartRun();
  EXPECT_EQ(Form->WindowState(), wsMaximized);
  Form->SetWindowState(wsNormal);
  // With no "before maximize" keys and no plain bounds, the restore goes back to the fixture's
  // Designed bounds.
  EXPECT_EQ(Form->Now(), Designed);
}

TEST_F(SettingsTest, MissingBeforeMaximizeKeysKeepTheFormsPresentBounds) {
  WriteText(Dir, "Settings.ini",
            "[SETTINGS]\nWindow left before maximize=10\nWindow height before maximize=junk\n"
            "Window state=1\n");
  StartRun();
  Form->SetWindowState(wsNormal);
  // Each "before maximize" key is read on its own: left 10 is taken, while the unreadable height
  // and the missing top and width fall back to Designed.
  EXPECT_EQ(Form->Now(), (TBounds{10, Designed.Top, Designed.Width, Designed.Height}));
}

TEST_F(SettingsTest, NumbersInOtherFormsAndUnreadableValuesAreReadByTheSameRules) {
  WriteText(Dir, "Settings.ini",
            "[settings]\nwindow width=0x1F4\nWINDOW HEIGHT=$C8\nWindow left=500px\n"
            "Window top=-7\nWindow state=true\n");
  StartRun();
  EXPECT_EQ(Form->WindowState(), wsNormal);
  // Section and key names match in any case; 0x1F4 reads as 500 and $C8 as 200, while "500px" is
  // unreadable, so left falls back to 316, and state "true" leaves the window normal.
  EXPECT_EQ(Form->Now(), (TBounds{316, -7, 500, 200}));
}

TEST_F(SettingsTest, AnyNonZeroWindowStateMaximizes) {
  WriteText(Dir, "Settings.ini", "[SETTINGS]\nWindow state=2\nWindow width=1\n");
  StartRun();
  // State 2 maximizes just as 1 does.
  EXPECT_EQ(Form->WindowState(), wsMaximized);
}

TEST_F(SettingsTest, APathOf3000CharactersIsReadAsItsFirst2047) {
  // "C:\" is 3 characters, so 2997 more make 3000; only the first 2047 come back from the file.
  const std::string path = "C:\\" + std::string(2997, 'p');
  Form->Edit1.SetText(path);
  Close();
  StartRun();
  EXPECT_EQ(Form->Edit1.Text(), path.substr(0, 2047));
  EXPECT_EQ(SelectedFolder, path.substr(0, 2047));
}

TEST_F(SettingsTest, SavingNormalBoundsLeavesThePlainKeysAndClosingTheOthers) {
  WriteText(Dir, "Settings.ini", "[SETTINGS]\nWindow width=1\nPath=kept\n");
  Form->Place({5, 6, 7, 8});
  SaveNormalBounds(FileName);
  // SaveNormalBounds touches only the four "before maximize" keys, appending them after the
  // section's existing keys with the file's own "\n" endings even where Eol is "\r\n".
  EXPECT_EQ(Text(), std::string("[SETTINGS]\nWindow width=1\nPath=kept\n") +
                        "Window width before maximize=7\nWindow height before maximize=8\n"
                        "Window left before maximize=5\nWindow top before maximize=6\n");
  Form->Place({1, 2, 3, 4});
  Form->Edit1.SetText("new");
  Close();
  // Close updates width and Path where they stand, keeps the "before maximize" keys, and appends
  // the missing plain keys after the last key.
  EXPECT_EQ(Text(), std::string("[SETTINGS]\nWindow width=3\nPath=new\n") +
                        "Window width before maximize=7\nWindow height before maximize=8\n"
                        "Window left before maximize=5\nWindow top before maximize=6\n"
                        "Window height=4\nWindow left=1\nWindow top=2\nWindow state=0\n");
}

TEST_F(SettingsTest, AReadOnlyFileStaysAsItWasAndNothingIsReported) {
  const std::string old = "[SETTINGS]\nWindow width=400\nPath=old\n";
  WriteText(Dir, "Settings.ini", old);
  SetReadOnly(FileName, true);
  Form->Place({1, 2, 3, 4});
  Form->Edit1.SetText("new");
  // Both saves run against the read-only file; neither may throw, which is how "nothing is
  // reported" is checked.
  EXPECT_NO_THROW(SaveNormalBounds(FileName));
  EXPECT_NO_THROW(Close());
  SetReadOnly(FileName, false);
  EXPECT_EQ(Text(), old);
  // The only name left is the settings file: a refused save leaves no other file behind in the
  // folder.
  EXPECT_EQ(Dir.Names(), std::vector<std::string>{"Settings.ini"});
}

TEST_F(SettingsTest, AnUnwritableFolderLeavesNoFileAndTheNextStartUsesTheDefaults) {
  // The hook refuses the Create step alone, so no settings file can be made while it lives, and
  // both Maximize and Close write nothing.
  const TFileFault fault([](TFileStep step) { return step != TFileStep::Create; });
  Form->Place({1, 2, 3, 4});
  Maximize();
  Close();
  EXPECT_TRUE(Dir.Names().empty());
  StartRun();
  EXPECT_EQ(Form->WindowState(), wsNormal);
  // The next start finds no file and falls back to the centred defaults, in normal state despite
  // the maximize.
  EXPECT_EQ(Form->Now(), (TBounds{316, 313, 393, 142}));
}

TEST_F(SettingsTest, AWriteThatFailsPartWayStopsTheRoutineAtThatKeyAndKeepsTheFileWhole) {
  const std::string old = "[SETTINGS]\nPath=old\n; kept\n";
  // Both a failing key write and a failing replace of the old file are tried; each pass starts
  // again from the old text.
  for (const TFileStep step : {TFileStep::Write, TFileStep::RenameOver}) {
    SCOPED_TRACE("failing step " + StepName(step));
    WriteText(Dir, "Settings.ini", old);
    Form->Place({1, 2, 3, 4});
    Form->Edit1.SetText("new");
    {
      // The first two keys are written, the third write fails, the rest are not tried.
      const TFileFault fault(FailFileAfter(2, step));
      Close();
    }
    // Width 3 and height 4 go in after the last key, before the "; kept" line, and Path stays
    // "old" because its write comes after the one that failed.
    EXPECT_EQ(Text(), "[SETTINGS]\nPath=old\nWindow width=3\nWindow height=4\n; kept\n");
    // No temporary file is left beside it after either failure.
    EXPECT_EQ(Dir.Names(), std::vector<std::string>{"Settings.ini"});
  }
}

TEST_F(SettingsTest, AfterManyRunsMaximizesAndClosesEachKeyIsThereOnce) {
  // Hand-written text outside SETTINGS, an unknown key inside it and the blank lines around the
  // sections must outlive every save.
  WriteText(Dir, "Settings.ini",
            "; written by hand\n[OTHER]\nPath=elsewhere\n\n[SETTINGS]\nUnknown=1\n\n[LAST]\n");
  for (int run = 0; run < 6; ++run) {
    StartRun();
    Form->Place({run, run * 2, 393 + run, 142});
    Form->Edit1.SetText("C:\\run " + std::to_string(run));
    // Runs 0, 2 and 4 maximize and runs 0 and 3 set the normal state, so both normal and maximized
    // closes are saved; run 4 maximizes twice.
    if (run % 2 == 0) Maximize();
    if (run % 3 == 0) Form->SetWindowState(wsNormal);
    if (run == 4) Maximize();  // a maximize that reaches a maximized window
    Close();
  }
  const std::map<std::string, int> counts = KeyCounts();
  for (const char* key :
       {"WINDOW WIDTH", "WINDOW HEIGHT", "WINDOW LEFT", "WINDOW TOP", "WINDOW STATE", "PATH",
        "WINDOW WIDTH BEFORE MAXIMIZE", "WINDOW HEIGHT BEFORE MAXIMIZE",
        "WINDOW LEFT BEFORE MAXIMIZE", "WINDOW TOP BEFORE MAXIMIZE", "UNKNOWN"}) {
    SCOPED_TRACE(key);
    // A missing key reads as 0 rather than throwing, so it fails as a count just as a duplicate
    // does.
    EXPECT_EQ(counts.count(key) ? counts.at(key) : 0, 1);
  }
  // 11 names: six plain keys, four "before maximize" keys and Unknown, so no key appears under a
  // second spelling.
  EXPECT_EQ(counts.size(), 11u);
  // The first 44 bytes reach just into "[SETTINGS]": the comment and the OTHER section, whose Path
  // is not the one saved, stay in front unchanged.
  EXPECT_EQ(Text().substr(0, 44), "; written by hand\n[OTHER]\nPath=elsewhere\n\n[S");
  // The last 9 bytes keep the blank line and the empty LAST section at the end.
  EXPECT_EQ(Text().substr(Text().size() - 9), "\n\n[LAST]\n");
  StartRun();
  EXPECT_EQ(Form->Edit1.Text(), "C:\\run 5");
}

TEST_F(SettingsTest, AWindowOnNoScreenTakesTheDefaultPositionAndKeepsItsSize) {
  // On the screen of 1024 x 768 at 0, 0; the default position is 316, 313.
  const struct {
    const char* name;
    int32_t left, top, width, height;
    int32_t shownLeft, shownTop;
  } rows[] = {
      {"far right and below", 5000, 4000, 393, 142, 316, 313},
      {"partly visible at the bottom right", 900, 700, 393, 142, 900, 700},
      {"one pixel visible at the top left", -392, -141, 393, 142, -392, -141},
      {"just past the left edge", -500, 100, 500, 142, 316, 313},
      {"just past the right edge", 1024, 100, 393, 142, 316, 313},
      {"just below the bottom", 100, 768, 393, 142, 316, 313},
      {"above, larger", 10, -2000, 800, 600, 316, 313},
      {"near the 32-bit limit", 2147483000, 2147483000, 393, 142, 316, 313},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A window keeps its place when any pixel lies on the screen: -392 + 393 = 1 leaves one column
    // at the left edge, while -500 + 500 = 0, a left of 1024 or a top of 768 leave none and move
    // it to 316, 313; width and height are always kept.
    WriteText(Dir, "Settings.ini",
              "[SETTINGS]\nWindow left=" + std::to_string(row.left) + "\nWindow top=" +
                  std::to_string(row.top) + "\nWindow width=" + std::to_string(row.width) +
                  "\nWindow height=" + std::to_string(row.height) + "\n");
    StartRun();
    EXPECT_EQ(Form->Now(), (TBounds{row.shownLeft, row.shownTop, row.width, row.height}));
  }
}

TEST_F(SettingsTest, AWindowMaximizedWithItsNormalBoundsOnNoScreenRestoresOntoTheScreen) {
  WriteText(Dir, "Settings.ini",
            "[SETTINGS]\nWindow state=1\nWindow left before maximize=3000\n"
            "Window top before maximize=50\nWindow width before maximize=400\n"
            "Window height before maximize=150\n");
  StartRun();
  EXPECT_EQ(Form->WindowState(), wsMaximized);
  Form->SetWindowState(wsNormal);
  // The off-screen left 3000 of the restored bounds is replaced by the default position 316, 313,
  // while the saved size 400 x 150 stays.
  EXPECT_EQ(Form->Now(), (TBounds{316, 313, 400, 150}));
}

// Places where the executable's folder can be written or not, as a test decides; each probe of
// the executable's folder is counted.
class TTestPlaces final : public TSettingsPlaces {
 public:
  std::string ExecutableFolder() override { return Exe.Path(); }
  bool CanCreateFileIn(const std::string& folder) override {
    // Only the executable's folder may be probed; a probe of any other folder fails the test.
    EXPECT_EQ(folder, Exe.Path());
    ++Probes;
    return ExeWritable;
  }
  // An empty path plays a system with no user folder.
  std::string LocalAppDataFolder() override { return HasLocal ? Local.Path() : std::string(); }
  bool CreateFolder(const std::string& folder) override {
    std::error_code ignored;
    // Errors, including an existing folder, are ignored; success is judged by whether the folder
    // exists afterwards, so creating it twice still succeeds.
    std::filesystem::create_directory(FsPath(folder), ignored);
    return DirectoryExists(folder);
  }

  std::string BesideExe() const { return Exe.Path() + "Settings.ini"; }
  std::string InLocal() const { return Local.Path() + "Zorvane" + PathDelim + "Settings.ini"; }

  TTempDir Exe, Local;
  bool ExeWritable = true;
  bool HasLocal = true;
  // Counts CanCreateFileIn calls over the object's whole life, across runs.
  int Probes = 0;
};

// Installs the test's places for the lifetime of the object: one run of the program.
class TUsePlaces {
 public:
  // While the object lives the settings routines ask these places; the destructor puts back the
  // null setting.
  explicit TUsePlaces(TSettingsPlaces& places) { SetSettingsPlaces(&places); }
  ~TUsePlaces() { SetSettingsPlaces(nullptr); }
  // Copying is refused so that no second destructor clears the places while the first object still
  // holds them.
  TUsePlaces(const TUsePlaces&) = delete;
  TUsePlaces& operator=(const TUsePlaces&) = delete;
};

TEST_F(SettingsTest, AnUnwritableExecutableFolderKeepsTheSettingsInLocalAppData) {
  TTestPlaces places;
  {
    const TUsePlaces run(places);
    EXPECT_EQ(GetSettingsFile(), places.BesideExe())
        << "beside the executable while it can be written";
    EXPECT_TRUE(places.Local.Names().empty()) << "nothing made in the user's folder";
  }
  // Program Files: a run closes and starts again with its settings kept in the user's folder.
  places.ExeWritable = false;
  {
    const TUsePlaces run(places);
    // Once the executable folder cannot take a file, the settings go to a Zorvane folder under the
    // user's local folder, and the save below creates it there.
    EXPECT_EQ(GetSettingsFile(), places.InLocal());
    Form->Place({40, 50, 400, 150});
    Form->Edit1.SetText("C:\\Photos\\");
    SaveSettings(GetSettingsFile());
    EXPECT_TRUE(places.Exe.Names().empty());
  }
  {
    const TUsePlaces run(places);
    // The run is made by hand, not with StartRun, so that both loads read the file GetSettingsFile
    // names under these places.
    NewForm();
    LoadNormalBounds(GetSettingsFile());
    LoadSettings(GetSettingsFile());
    EXPECT_EQ(Form->Now(), (TBounds{40, 50, 400, 150}));
    EXPECT_EQ(Form->Edit1.Text(), "C:\\Photos\\");
  }
  // Without a user folder there is nowhere else: beside the executable, failing silently.
  TTestPlaces nowhere;
  nowhere.ExeWritable = false;
  nowhere.HasLocal = false;
  const TUsePlaces run(nowhere);
  EXPECT_EQ(GetSettingsFile(), nowhere.BesideExe());
}

TEST_F(SettingsTest, TheSettingsPlaceIsDecidedOnceAndAnExistingFileNeedsNoProbe) {
  enum TWhere { Beside, Local };
  const struct {
    const char* what;
    bool fileBeside, fileInLocal, exeWritable;
    TWhere where;
    int probes;
  } rows[] = {
      {"a file beside the executable, its folder read-only", true, false, false, Beside, 0},
      {"files in both places", true, true, true, Beside, 0},
      {"a file in the user's folder only", false, true, true, Local, 0},
      {"no file, a folder that can be written", false, false, true, Beside, 1},
      {"no file, a folder that cannot", false, false, false, Local, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TTestPlaces places;
    places.ExeWritable = row.exeWritable;
    if (row.fileBeside) WriteText(places.Exe, "Settings.ini", "[SETTINGS]\n");
    if (row.fileInLocal) {
      // The Zorvane folder must exist before a file can be written into it.
      ASSERT_TRUE(places.CreateFolder(places.Local.Path() + "Zorvane" + PathDelim));
      WriteText(places.Local, "Zorvane/Settings.ini", "[SETTINGS]\n");
    }
    // An existing file decides the place without a probe, the one beside the executable winning
    // when both exist; only when neither exists is the folder probed, once.
    const std::string expected = row.where == Beside ? places.BesideExe() : places.InLocal();
    const TUsePlaces run(places);
    EXPECT_EQ(GetSettingsFile(), expected);
    // A maximize, a restore and the close ask again within the run: the answer stands, even
    // when the folder has changed meanwhile, and the folder is not probed again.
    places.ExeWritable = !places.ExeWritable;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GetSettingsFile(), expected);
    EXPECT_EQ(places.Probes, row.probes);
  }
}

TEST_F(SettingsTest, TheSettingsFileIsSettingsIniInTheExecutablesFolder) {
  const std::string file = GetSettingsFile();
  const std::string name = "Settings.ini";
  ASSERT_GT(file.size(), name.size());
  // The character before the name must be the delimiter, so a name that merely ends in
  // "Settings.ini" would not pass.
  EXPECT_EQ(file.substr(file.size() - name.size() - 1), PathDelim + name);
  // The folder keeps its trailing delimiter.
  const std::string folder = file.substr(0, file.size() - name.size());
  EXPECT_TRUE(DirectoryExists(folder));
  // rfind from position 0 is a prefix test: the executable's path must start with the folder.
  EXPECT_EQ(ExecutablePath().rfind(folder, 0), 0u) << ExecutablePath();
}

}  // namespace
