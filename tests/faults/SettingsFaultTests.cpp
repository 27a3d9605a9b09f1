// Settings files that no program of ours wrote: garbage text, binary bytes, 10 MB of lines,
// mixed line endings. They load without a crash, with the defaults where a value is unreadable;
// saving into them changes only the saved keys' lines; a save that fails part way, or meets a
// read-only file, leaves them whole, byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Main.h"
#include "app/Settings.h"
#include "tests/faults/FolderState.h"
#include "tests/settings/SettingsFiles.h"
#include "tests/support/SettingsForm.h"

namespace {

// What the window shows after loading a file.
struct TLoaded {
  TWindowState State;
  int32_t Left, Top, Width, Height;
  std::string Path;
};

// A hostile file: bytes before and after a SETTINGS section, the file before and after a
// save of the form at {left 11, top 22, 333 x 144}, normal, with the folder box "E:\new\".
struct THostileFile {
  std::string Name;
  std::string Before;
  std::string After;
  TLoaded Loaded;
};

// Bytes of every value but "[" and "\r", so that no junk line opens a section and the file's
// first line ending is the one the rows choose.
std::string Junk(size_t size, unsigned seed) {
  std::string junk;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>((i * 37 + seed * 11 + i / 7) % 256);
    junk.push_back(c == '[' || c == '\r' ? '.' : c);
  }
  return junk;
}

std::vector<THostileFile> HostileFiles() {
  std::vector<THostileFile> files;

  const std::string garbageHead = "%%%\n=\n[[[\nWindow width=1\n[SETTINGS\n]]]]\n";
  const std::string garbageTail = "[Other]\nPath=elsewhere\n";
  files.push_back({"garbage text",
                   garbageHead +
                       "[SETTINGS]\nWindow width=wide\nWindow height=0x\nWindow left=--5\n"
                       "Window top=99999999999\nWindow state=yes\nPath=C:\\Photos\\\n= orphan\n" +
                       garbageTail,
                   garbageHead +
                       "[SETTINGS]\nWindow width=333\nWindow height=144\nWindow left=11\n"
                       "Window top=22\nWindow state=0\nPath=E:\\new\\\n= orphan\n" +
                       garbageTail,
                   {wsNormal, 316, 313, 393, 142, "C:\\Photos\\"}});

  const std::string binaryHead = Junk(4096, 1) + "\n";
  const std::string binaryTail = "[Tail]\n" + Junk(4096, 2);
  files.push_back(
      {"binary bytes",
       binaryHead + "[SETTINGS]\nWindow width=\x01\xFF\nWindow height=200\nPath=C:\\x" +
           std::string(1, '\0') + "y\n" + binaryTail,
       binaryHead +
           "[SETTINGS]\nWindow width=333\nWindow height=144\nPath=E:\\new\\\nWindow left=11\n"
           "Window top=22\nWindow state=0\n" +
           binaryTail,
       {wsNormal, 316, 313, 393, 200, "C:\\x" + std::string(1, '\0') + "y"}});

  std::string hugeHead;
  for (int i = 0; hugeHead.size() < 10'000'000; ++i)
    hugeHead += "junk line " + std::to_string(i) + " " + std::string(50, '=') + "\n";
  files.push_back({"10 MB of lines before the section",
                   hugeHead + "[SETTINGS]\nWindow width=640\nWindow height=480\nWindow left=0x10\n"
                              "Window top=$20\nWindow state=0\nPath=D:\\Huge\\\n",
                   hugeHead + "[SETTINGS]\nWindow width=333\nWindow height=144\nWindow left=11\n"
                              "Window top=22\nWindow state=0\nPath=E:\\new\\\n",
                   {wsNormal, 16, 32, 640, 480, "D:\\Huge\\"}});

  // A lone CR ends no line: "Window top" stands inside the value of "Window left".
  files.push_back({"CRLF, LF and CR mixed",
                   "[SETTINGS]\r\nWindow width=500\nWindow height=300\r\n"
                   "Window left=10\rWindow top=20\n\r\nPath=D:\\x\r\n",
                   "[SETTINGS]\r\nWindow width=333\nWindow height=144\r\nWindow left=11\n\r\n"
                   "Path=E:\\new\\\r\nWindow top=22\r\nWindow state=0\r\n",
                   {wsNormal, 316, 313, 500, 300, "D:\\x"}});
  return files;
}

class SettingsFaults : public SettingsFormTest {
 protected:
  void CloseAt(const TBounds& bounds, const std::string& folder) {
    Form->SetWindowState(wsNormal);
    Form->Place(bounds);
    Form->Edit1.SetText(folder);
    SaveSettings(FileName);
  }

  void ExpectWholeAndAlone(const std::string& expected) {
    EXPECT_TRUE(ReadText(Dir, "Settings.ini") == expected) << "the file changed";
    EXPECT_EQ(Dir.Names(), std::vector<std::string>{"Settings.ini"});
  }
};

const TBounds Closing{11, 22, 333, 144};

TEST_F(SettingsFaults, HostileFilesLoadWithTheDefaultsWhereAValueIsUnreadable) {
  for (const THostileFile& file : HostileFiles()) {
    SCOPED_TRACE(file.Name);
    WriteText(Dir, "Settings.ini", file.Before);
    StartRun();
    EXPECT_EQ(Form->WindowState(), file.Loaded.State);
    EXPECT_EQ(Form->Left(), file.Loaded.Left);
    EXPECT_EQ(Form->Top(), file.Loaded.Top);
    EXPECT_EQ(Form->Width(), file.Loaded.Width);
    EXPECT_EQ(Form->Height(), file.Loaded.Height);
    EXPECT_EQ(Form->Edit1.Text(), file.Loaded.Path);
    EXPECT_EQ(SelectedFolder, file.Loaded.Path);
  }
}

TEST_F(SettingsFaults, SavingIntoAHostileFileChangesOnlyTheSavedKeysLines) {
  for (const THostileFile& file : HostileFiles()) {
    SCOPED_TRACE(file.Name);
    WriteText(Dir, "Settings.ini", file.Before);
    NewForm();
    CloseAt(Closing, "E:\\new\\");
    ExpectWholeAndAlone(file.After);
  }
}

TEST_F(SettingsFaults, ASaveThatFailsAtAnyStepLeavesAHostileFileWhole) {
  const TFileStep steps[] = {TFileStep::Create, TFileStep::Write, TFileStep::Flush,
                             TFileStep::RenameOver};
  for (const THostileFile& file : HostileFiles()) {
    for (const TFileStep step : steps) {
      SCOPED_TRACE(file.Name + ", failing step " + StepName(step));
      WriteText(Dir, "Settings.ini", file.Before);
      NewForm();
      {
        // The very first write of the save fails; the routine stops there.
        const TFileFault fault(FailFileAfter(0, step));
        CloseAt(Closing, "E:\\new\\");
      }
      CountFaults(1);
      ExpectWholeAndAlone(file.Before);
    }
  }
}

TEST_F(SettingsFaults, AReadOnlyHostileFileIsLeftAsItWasAndNothingIsShown) {
  for (const THostileFile& file : HostileFiles()) {
    SCOPED_TRACE(file.Name);
    WriteText(Dir, "Settings.ini", file.Before);
    SetReadOnly(FileName, true);
    NewForm();
    CloseAt(Closing, "E:\\new\\");
    SaveNormalBounds(FileName);
    CountFaults(1);
    SetReadOnly(FileName, false);
    ExpectWholeAndAlone(file.Before);
  }
}

}  // namespace
