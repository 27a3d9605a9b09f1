#include <gtest/gtest.h>

#include <cctype>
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
#include "tests/support/QuietServices.h"

// Bounds compare and print whole in the checks below.
bool operator==(const TBounds& a, const TBounds& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
}

std::ostream& operator<<(std::ostream& out, const TBounds& b) {
  return out << "{left " << b.Left << ", top " << b.Top << ", " << b.Width << " x " << b.Height
             << "}";
}

namespace {

// The form's bounds before any settings are applied, as the form's description places it.
constexpr TBounds Designed{684, 370, 391, 144};

// The settings routines use only the form's bounds, state and folder box: a form placed as
// designed, whose bounds the tests read and set, with services that do nothing.
class TTestForm : public TApp {
 public:
  explicit TTestForm(TAppServices& services) : TApp(services) { Place(Designed); }
  TBounds Now() const { return Bounds(); }
  void Place(const TBounds& b) { SetBounds(b); }
};

// One run of the program as the settings see it: the form is created (LoadNormalBounds) and
// shown (LoadSettings); the test then acts on it and closes it (SaveSettings).
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    Screen.SetHeadlessSize(1024, 768);
    StartRun();
  }
  ~SettingsTest() override {
    Form.reset();
    App = nullptr;
  }

  void StartRun() {
    Form.reset();
    Form = std::make_unique<TTestForm>(Services);
    App = Form.get();
    SelectedFolder.clear();
    LoadNormalBounds(FileName);
    LoadSettings(FileName);
  }
  // Maximizing as the window does it: the normal bounds are saved first.
  void Maximize() {
    SaveNormalBounds(FileName);
    Form->SetWindowState(wsMaximized);
  }
  void Close() { SaveSettings(FileName); }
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
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line.front() == '[') {
        inSection = SameTextIgnoringCase(line, "[SETTINGS]");
      } else if (inSection && line.find('=') != std::string::npos) {
        std::string name = line.substr(0, line.find('='));
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ++counts[name];
      }
    }
    return counts;
  }

  TTempDir Dir;
  const std::string FileName = Dir.Path() + "Settings.ini";
  TNoServices Services;
  std::unique_ptr<TTestForm> Form;
};

TEST_F(SettingsTest, WithoutAFileTheWindowIsCentredAt393By142AndTheFolderEmpty) {
  EXPECT_EQ(Form->WindowState(), wsNormal);
  EXPECT_EQ(Form->Now(), (TBounds{316, 313, 393, 142}));
  EXPECT_EQ(Form->Edit1.Text(), "");
  EXPECT_EQ(SelectedFolder, "");
  EXPECT_TRUE(Dir.Names().empty()) << "loading wrote a file";
}

TEST_F(SettingsTest, TheDefaultsCentreTheWindowOnThePrimaryScreen) {
  Screen.SetHeadlessSize(1920, 1080);
  StartRun();
  EXPECT_EQ(Form->Now(), (TBounds{764, 469, 393, 142}));
  Screen.SetHeadlessSize(1366, 767);
  StartRun();
  EXPECT_EQ(Form->Now(), (TBounds{487, 312, 393, 142}));
}

TEST_F(SettingsTest, ClosingWritesTheSixPlainKeysInOrder) {
  Form->Place({-20, 35, 400, 150});
  Form->Edit1.SetText("C:\\Photos\\2024");
  Close();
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
  EXPECT_EQ(Form->Now(), (TBounds{100, 200, 393, 142}));
}

TEST_F(SettingsTest, WindowStateOneAloneOpensMaximizedAndRestoresToTheDesignedBounds) {
  WriteText(Dir, "Settings.ini", "[SETTINGS]\nWindow state=1\n");
  StartRun();
  EXPECT_EQ(Form->WindowState(), wsMaximized);
  Form->SetWindowState(wsNormal);
  EXPECT_EQ(Form->Now(), Designed);
}

TEST_F(SettingsTest, MissingBeforeMaximizeKeysKeepTheFormsPresentBounds) {
  WriteText(Dir, "Settings.ini",
            "[SETTINGS]\nWindow left before maximize=10\nWindow height before maximize=junk\n"
            "Window state=1\n");
  StartRun();
  Form->SetWindowState(wsNormal);
  EXPECT_EQ(Form->Now(), (TBounds{10, Designed.Top, Designed.Width, Designed.Height}));
}

TEST_F(SettingsTest, NumbersInOtherFormsAndUnreadableValuesAreReadByTheSameRules) {
  WriteText(Dir, "Settings.ini",
            "[settings]\nwindow width=0x1F4\nWINDOW HEIGHT=$C8\nWindow left=500px\n"
            "Window top=-7\nWindow state=true\n");
  StartRun();
  EXPECT_EQ(Form->WindowState(), wsNormal);
  EXPECT_EQ(Form->Now(), (TBounds{316, -7, 500, 200}));
}

TEST_F(SettingsTest, AnyNonZeroWindowStateMaximizes) {
  WriteText(Dir, "Settings.ini", "[SETTINGS]\nWindow state=2\nWindow width=1\n");
  StartRun();
  EXPECT_EQ(Form->WindowState(), wsMaximized);
}

TEST_F(SettingsTest, APathOf3000CharactersIsReadAsItsFirst2047) {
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
  EXPECT_EQ(Text(), std::string("[SETTINGS]\nWindow width=1\nPath=kept\n") +
                        "Window width before maximize=7\nWindow height before maximize=8\n"
                        "Window left before maximize=5\nWindow top before maximize=6\n");
  Form->Place({1, 2, 3, 4});
  Form->Edit1.SetText("new");
  Close();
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
  EXPECT_NO_THROW(SaveNormalBounds(FileName));
  EXPECT_NO_THROW(Close());
  SetReadOnly(FileName, false);
  EXPECT_EQ(Text(), old);
  EXPECT_EQ(Dir.Names(), std::vector<std::string>{"Settings.ini"});
}

TEST_F(SettingsTest, AnUnwritableFolderLeavesNoFileAndTheNextStartUsesTheDefaults) {
  const TReplaceFault fault([](TReplaceStep step) { return step != TReplaceStep::CreateTemp; });
  Form->Place({1, 2, 3, 4});
  Maximize();
  Close();
  EXPECT_TRUE(Dir.Names().empty());
  StartRun();
  EXPECT_EQ(Form->WindowState(), wsNormal);
  EXPECT_EQ(Form->Now(), (TBounds{316, 313, 393, 142}));
}

TEST_F(SettingsTest, AWriteThatFailsPartWayStopsTheRoutineAtThatKeyAndKeepsTheFileWhole) {
  const std::string old = "[SETTINGS]\nPath=old\n; kept\n";
  for (const TReplaceStep step : {TReplaceStep::WriteTemp, TReplaceStep::RenameOverTarget}) {
    SCOPED_TRACE("failing step " + std::to_string(static_cast<int>(step)));
    WriteText(Dir, "Settings.ini", old);
    Form->Place({1, 2, 3, 4});
    Form->Edit1.SetText("new");
    {
      // The first two keys are written, the third write fails, the rest are not tried.
      const TReplaceFault fault(FailReplaceAfter(2, step));
      Close();
    }
    EXPECT_EQ(Text(), "[SETTINGS]\nPath=old\nWindow width=3\nWindow height=4\n; kept\n");
    EXPECT_EQ(Dir.Names(), std::vector<std::string>{"Settings.ini"});
  }
}

TEST_F(SettingsTest, AfterManyRunsMaximizesAndClosesEachKeyIsThereOnce) {
  WriteText(Dir, "Settings.ini",
            "; written by hand\n[OTHER]\nPath=elsewhere\n\n[SETTINGS]\nUnknown=1\n\n[LAST]\n");
  for (int run = 0; run < 6; ++run) {
    StartRun();
    Form->Place({run, run * 2, 393 + run, 142});
    Form->Edit1.SetText("C:\\run " + std::to_string(run));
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
    EXPECT_EQ(counts.count(key) ? counts.at(key) : 0, 1);
  }
  EXPECT_EQ(counts.size(), 11u);
  EXPECT_EQ(Text().substr(0, 44), "; written by hand\n[OTHER]\nPath=elsewhere\n\n[S");
  EXPECT_EQ(Text().substr(Text().size() - 9), "\n\n[LAST]\n");
  StartRun();
  EXPECT_EQ(Form->Edit1.Text(), "C:\\run 5");
}

TEST_F(SettingsTest, TheSettingsFileIsSettingsIniInTheExecutablesFolder) {
  const std::string file = GetSettingsFile();
  const std::string name = "Settings.ini";
  ASSERT_GT(file.size(), name.size());
  EXPECT_EQ(file.substr(file.size() - name.size() - 1), PathDelim + name);
  const std::string folder = file.substr(0, file.size() - name.size());
  EXPECT_TRUE(DirectoryExists(folder));
  EXPECT_EQ(ExecutablePath().rfind(folder, 0), 0u) << ExecutablePath();
}

}  // namespace
