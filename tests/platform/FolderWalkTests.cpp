// The folder walk's rules: which sub-folders a recursive run enters, leaves out and tells, and a
// listing that fails.
#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "tests/support/TempDir.h"

namespace {

constexpr uint32_t Dir = 0x10, Hidden = 0x02, System = 0x04, Reparse = 0x400;

TEST(FolderWalk, AWindowsFolderIsTakenByItsAttributesAndItsReparseTag) {
  const struct {
    const char* what;
    uint32_t attributes, tag;
    TSubFolder kind;
  } rows[] = {
      {"plain", Dir, 0, TSubFolder::Plain},
      {"hidden only", Dir | Hidden, 0, TSubFolder::Plain},
      {"system only", Dir | System, 0, TSubFolder::Plain},
      {"hidden and system: the Recycle Bin", Dir | Hidden | System, 0, TSubFolder::Protected},
      {"symbolic link", Dir | Reparse, 0xA000000C, TSubFolder::Link},
      {"junction or mount point", Dir | Reparse, 0xA0000003, TSubFolder::Link},
      {"WSL symbolic link", Dir | Reparse, 0xA000001D, TSubFolder::Link},
      {"hidden and system junction", Dir | Hidden | System | Reparse, 0xA0000003, TSubFolder::Link},
      {"OneDrive cloud folder", Dir | Reparse, 0x9000001A, TSubFolder::Plain},
      {"OneDrive cloud folder, another kind", Dir | Reparse, 0x9000601A, TSubFolder::Plain},
      {"projected folder", Dir | Reparse, 0x9000001C, TSubFolder::Plain},
      {"hidden and system cloud folder", Dir | Hidden | System | Reparse, 0x9000001A,
       TSubFolder::Protected},
      {"a tag without the reparse bit counts for nothing", Dir, 0xA000000C, TSubFolder::Plain},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(WindowsSubFolder(row.attributes, row.tag), row.kind);
  }
}

TEST(FolderWalk, TheFoldersWindowsKeepsOnADiskAreKnownByNameInAnyCase) {
  for (const char* name :
       {"$RECYCLE.BIN", "$Recycle.Bin", "System Volume Information", "SYSTEM VOLUME INFORMATION"})
    EXPECT_TRUE(IsWindowsSystemFolderName(name)) << name;
  for (const char* name : {"RECYCLE.BIN", "$RECYCLE.BIN2", "System Volume", "Recycler", ""})
    EXPECT_FALSE(IsWindowsSystemFolderName(name)) << name;
}

TEST(FolderWalk, AFolderThatCannotBeListedFailsWithTheSystemsReason) {
  TTempDir dir;
  const std::string file = dir.Write("a.jpg", TBytes{1});
  for (const std::string& folder : {dir.Path() + "missing" + PathDelim, file + PathDelim}) {
    SCOPED_TRACE(folder);
    bool called = false;
    std::string why;
    EXPECT_FALSE(ListSubFolders(
        folder, [&](const std::string&, TSubFolder) { called = true; }, &why));
    EXPECT_FALSE(called);
    EXPECT_FALSE(why.empty());
  }
  std::string why;
  EXPECT_TRUE(ListSubFolders(
      dir.Path(), [](const std::string&, TSubFolder) {}, &why))
      << why;
}

}  // namespace
