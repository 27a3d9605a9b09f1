// The whole-file read and the atomic replace under the settings file, with a fault at each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/FileReplace.h"
#include "platform/FileReplaceBackend.h"
#include "tests/settings/SettingsFiles.h"

namespace {

class FileReplaceTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  const std::string FileName = Dir.Path() + "Settings.ini";
  const std::vector<std::string> OnlyTheFile = {"Settings.ini"};
};

TEST_F(FileReplaceTest, ReadsAWholeFileByteForByte) {
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteText(Dir, "Settings.ini", bytes);
  std::string content;
  EXPECT_EQ(ReadWholeFile(FileName, content), TReadResult::Read);
  EXPECT_EQ(content, bytes);
}

TEST_F(FileReplaceTest, TellsAMissingFileFromOneThatCannotBeRead) {
  std::string content = "stale";
  EXPECT_EQ(ReadWholeFile(FileName, content), TReadResult::Missing);
  EXPECT_EQ(content, "");
  EXPECT_EQ(ReadWholeFile(Dir.Path() + "no folder" + PathDelim + "x.ini", content),
            TReadResult::Missing);
  std::filesystem::create_directory(FsPath(FileName));
  EXPECT_EQ(ReadWholeFile(FileName, content), TReadResult::Failed);
}

TEST_F(FileReplaceTest, ReplacesTheFileAndLeavesNoTemporaryFile) {
  WriteText(Dir, "Settings.ini", "old content that is longer than the new");
  EXPECT_TRUE(ReplaceFileAtomically(FileName, "new"));
  EXPECT_EQ(ReadText(Dir, "Settings.ini"), "new");
  EXPECT_EQ(Dir.Names(), OnlyTheFile);
}

TEST_F(FileReplaceTest, CreatesAMissingFile) {
  EXPECT_TRUE(ReplaceFileAtomically(FileName, "[SETTINGS]\n"));
  EXPECT_EQ(ReadText(Dir, "Settings.ini"), "[SETTINGS]\n");
  EXPECT_EQ(Dir.Names(), OnlyTheFile);
}

TEST_F(FileReplaceTest, RefusesAReadOnlyFileAndLeavesItAsItWas) {
  WriteText(Dir, "Settings.ini", "kept");
  SetReadOnly(FileName, true);
  std::string why;
  EXPECT_FALSE(ReplaceFileAtomically(FileName, "new", &why));
  EXPECT_FALSE(why.empty());
  SetReadOnly(FileName, false);
  EXPECT_EQ(ReadText(Dir, "Settings.ini"), "kept");
  EXPECT_EQ(Dir.Names(), OnlyTheFile);
}

TEST_F(FileReplaceTest, RefusesAFolderInPlaceOfTheFile) {
  std::filesystem::create_directory(FsPath(FileName));
  std::string why;
  EXPECT_FALSE(ReplaceFileAtomically(FileName, "new", &why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(std::filesystem::is_directory(FsPath(FileName)));
  EXPECT_EQ(Dir.Names(), OnlyTheFile);
}

TEST_F(FileReplaceTest, AFailureAtAnyStepBeforeTheRenameLeavesTheOldFileWholeAndNoTemporaryFile) {
  const std::string old = "[SETTINGS]\nPath=" + std::string(5000, 'o') + "\n";
  const std::string replacement = "[SETTINGS]\nPath=" + std::string(9000, 'n') + "\n";
  // The folder entry is put on the disk after the rename: the replace has happened by then.
  const struct {
    TFileStep step;
    bool replaced;
  } rows[] = {
      {TFileStep::Create, false},     {TFileStep::Write, false},     {TFileStep::Flush, false},
      {TFileStep::RenameOver, false}, {TFileStep::SyncFolder, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("failing step " + StepName(row.step));
    WriteText(Dir, "Settings.ini", old);
    {
      const TFileFault fault(FailFileAfter(0, row.step));
      std::string why;
      EXPECT_EQ(ReplaceFileAtomically(FileName, replacement, &why), row.replaced);
      if (!row.replaced) {
        EXPECT_NE(why.find("injected"), std::string::npos) << why;
      }
    }
    EXPECT_EQ(ReadText(Dir, "Settings.ini"), row.replaced ? replacement : old);
    EXPECT_EQ(Dir.Names(), OnlyTheFile);
  }
  // Without the fault the same replace goes through.
  EXPECT_TRUE(ReplaceFileAtomically(FileName, replacement));
  EXPECT_EQ(ReadText(Dir, "Settings.ini"), replacement);
}

TEST_F(FileReplaceTest, AFailedFirstWriteLeavesNoFileAtAll) {
  const TFileFault fault(FailFileAfter(0, TFileStep::RenameOver));
  EXPECT_FALSE(ReplaceFileAtomically(FileName, "new"));
  EXPECT_TRUE(Dir.Names().empty());
}

TEST_F(FileReplaceTest, TakenTemporaryNamesAreSkippedAndLeftAsTheyWere) {
  WriteText(Dir, "Settings.ini", "old");
  // Whatever this process's id, its first temporary names are taken: every entry that looks
  // like one is left alone, and the replace takes the next free name.
  std::vector<std::string> names = OnlyTheFile;
  for (int n = 0; n < 3; ++n) {
    const std::string taken = "Settings.ini." + std::to_string(FileReplaceBackend::ProcessId()) +
                              "." + std::to_string(n) + ".tmp";
    WriteText(Dir, taken, "someone else's");
    names.push_back(taken);
  }
  std::sort(names.begin(), names.end());
  std::string why;
  EXPECT_TRUE(ReplaceFileAtomically(FileName, "new", &why)) << why;
  EXPECT_EQ(ReadText(Dir, "Settings.ini"), "new");
  EXPECT_EQ(Dir.Names(), names);
}

#ifndef _WIN32
TEST_F(FileReplaceTest, TheNewFileKeepsTheOldFilesPermissions) {
  using std::filesystem::perms;
  WriteText(Dir, "Settings.ini", "old");
  std::filesystem::permissions(FsPath(FileName), perms::owner_read | perms::owner_write);
  EXPECT_TRUE(ReplaceFileAtomically(FileName, "new"));
  EXPECT_EQ(std::filesystem::status(FsPath(FileName)).permissions(),
            perms::owner_read | perms::owner_write);
}
#endif

}  // namespace
