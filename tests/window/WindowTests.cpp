// Zorvane.exe end to end, in a real window: started from a folder of its own (so Settings.ini
// lands beside it) and driven from outside with real clicks and keys.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "platform/win32/Utf16.h"
#include "tests/support/TempDir.h"
#include "tests/window/WindowDriver.h"

namespace {

// The program under test. Under Wine the build's Unix path is reached through drive Z:.
std::string BuiltExe() {
  std::string path = ZORVANE_EXE;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line, '\r')) lines.push_back(line);
  return lines;
}

RECT Bounds(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// A point on the title bar, clear of the icon and the caption buttons.
POINT OnTitleBar(HWND window) {
  const RECT r = Bounds(window);
  return POINT{(r.left + r.right) / 2,
               r.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
}

POINT OnWindowIcon(HWND window) {
  const RECT r = Bounds(window);
  return POINT{r.left + GetSystemMetrics(SM_CXFIXEDFRAME) + GetSystemMetrics(SM_CXSMICON) / 2 + 2,
               r.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    Exe = Folder.Path() + "Zorvane.exe";
    ASSERT_TRUE(CopyFileW(Utf8ToUtf16(BuiltExe()).c_str(), Utf8ToUtf16(Exe).c_str(), TRUE))
        << "cannot copy " << BuiltExe();
  }

  std::unique_ptr<TZorvaneRun> Start(const std::string& arguments = "") {
    auto run = std::make_unique<TZorvaneRun>(Exe, arguments);
    EXPECT_TRUE(run->Started()) << "cannot start " << Exe;
    return run;
  }

  HWND StartShown(std::unique_ptr<TZorvaneRun>& run) {
    run = Start();
    const HWND main = run->MainWindow();
    EXPECT_NE(main, nullptr) << "the window did not appear";
    if (main) BringToFront(main);
    return main;
  }

  std::string SettingsText() const {
    std::ifstream in(FsPath(Folder.Path() + "Settings.ini"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::map<std::string, std::string> Settings() const {
    std::map<std::string, std::string> keys;
    std::istringstream in(SettingsText());
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t eq = line.find('=');
      if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
  }

  void WriteSettings(const std::string& lines) const {
    std::ofstream(FsPath(Folder.Path() + "Settings.ini"), std::ios::binary) << "[SETTINGS]\r\n"
                                                                            << lines;
  }

  // The next box, read; answered by a key press when answer is not 0.
  TBox NextBox(TZorvaneRun& run, WORD answer = VK_RETURN) {
    const HWND handle = run.WaitBox();
    if (!handle) return TBox{};
    const TBox box = ReadBox(handle);
    if (answer) {
      BringToFront(handle);
      PressKey(answer);
      WaitFor([&] { return !IsWindow(handle); }, 5000);
    }
    return box;
  }

  TTempDir Folder;  // the program's own folder
  std::string Exe;
};

void ExpectMessageBox(const TBox& box, const std::string& text) {
  EXPECT_EQ(box.Caption, "Zorvane");
  EXPECT_EQ(box.Text, text);
  EXPECT_FALSE(box.HasIcon);
  EXPECT_EQ(box.Buttons, std::vector<std::string>{"OK"});
}

void ExpectBoundsKeys(const std::map<std::string, std::string>& keys, const std::string& suffix,
                      const RECT& r) {
  SCOPED_TRACE("keys \"Window ..." + suffix + "\"");
  EXPECT_EQ(keys.count("Window width" + suffix) ? keys.at("Window width" + suffix) : "",
            std::to_string(r.right - r.left));
  EXPECT_EQ(keys.count("Window height" + suffix) ? keys.at("Window height" + suffix) : "",
            std::to_string(r.bottom - r.top));
  EXPECT_EQ(keys.count("Window left" + suffix) ? keys.at("Window left" + suffix) : "",
            std::to_string(r.left));
  EXPECT_EQ(keys.count("Window top" + suffix) ? keys.at("Window top" + suffix) : "",
            std::to_string(r.top));
}

TEST_F(Window, ShowsTheFormAsDesigned) {
  std::unique_ptr<TZorvaneRun> run;
  const HWND main = StartShown(run);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(run->NoBoxWithin(500)) << "started without arguments, it shows no box";

  EXPECT_EQ(TextOf(main), "Zorvane");
  const LONG style = GetWindowLongW(main, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME) << "a fixed single border";

  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  ASSERT_EQ(dpi, 96) << "the layout below is that of 96 dots per inch";
  RECT client;
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 385);
  EXPECT_EQ(client.bottom, 115);
  // Without a settings file the window is centred as a 393 x 142 window would be.
  const RECT outer = Bounds(main);
  EXPECT_EQ(outer.left, GetSystemMetrics(SM_CXSCREEN) / 2 - 196) << Describe(outer);
  EXPECT_EQ(outer.top, GetSystemMetrics(SM_CYSCREEN) / 2 - 71) << Describe(outer);

  const struct {
    const char* cls;
    const char* text;
    RECT rect;
  } controls[] = {
      {"Static", "Folder:", {8, 20, 8 + 34, 20 + 13}},
      {"Edit", "", {80, 16, 80 + 257, 16 + 21}},
      {"Button", "...", {344, 16, 344 + 33, 16 + 21}},
      {"Static", "Text to add:", {8, 52, 8 + 60, 52 + 13}},
      {"Edit", "", {80, 48, 80 + 257, 48 + 21}},
      {"Button", "&Rename", {264, 80, 264 + 75, 80 + 25}},
  };
  HWND child = GetWindow(main, GW_CHILD);
  std::vector<std::string> tabOrder;
  for (const auto& c : controls) {
    SCOPED_TRACE(std::string(c.cls) + " \"" + c.text + "\"");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ClassOf(child), c.cls);
    EXPECT_EQ(TextOf(child), c.text);
    const RECT r = RectInParent(child);
    EXPECT_EQ(Describe(r), Describe(c.rect));
    if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP)
      tabOrder.push_back(ClassOf(child) + " " + c.text);
    child = GetWindow(child, GW_HWNDNEXT);
  }
  EXPECT_EQ(tabOrder, (std::vector<std::string>{"Edit ", "Button ...", "Edit ", "Button &Rename"}));
  const HWND rename = FindChild(main, "Button", "&Rename");
  EXPECT_EQ(GetWindowLongW(rename, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
}

TEST_F(Window, TheSystemMenuEndsWithInfoWhichShowsTheAboutBox) {
  std::unique_ptr<TZorvaneRun> run;
  const HWND main = StartShown(run);
  ASSERT_NE(main, nullptr);
  // Alt+Space opens the system menu; Up from its first item wraps to the last one.
  PressKey(VK_SPACE, true);
  ASSERT_TRUE(WaitFor([] { return FindWindowW(L"#32768", nullptr) != nullptr; }, 5000));
  PressKey(VK_UP);
  PressKey(VK_RETURN);
  const HWND handle = run->WaitBox();
  ASSERT_NE(handle, nullptr) << "no about box";
  const TBox box = ReadBox(handle);
  EXPECT_EQ(box.Caption, "Information");
  EXPECT_TRUE(box.HasIcon);
  EXPECT_EQ(box.Buttons, std::vector<std::string>{"OK"});
  const std::vector<std::string> lines = Lines(box.Text);
  ASSERT_EQ(lines.size(), 9u) << box.Text;
  EXPECT_EQ(lines[0], "Zorvane 1.02");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5].substr(0, 7), "Build: ");
  EXPECT_GT(lines[5].size(), 7u) << "a build date follows";
  EXPECT_EQ(lines[6], "Path: " + Folder.Path());
  EXPECT_EQ(lines[7], "");
  // Centred on the screen.
  const RECT r = Bounds(handle);
  EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
  BringToFront(handle);
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(handle); }, 5000));
}

}  // namespace
