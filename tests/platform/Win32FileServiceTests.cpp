// The Windows file services as Windows documents them: exact conversions that refuse what they
// cannot carry, paths in the \\?\ form that work past 260 characters for every service, the
// folder walk and the files written included, and a rename that waits a moment for a photo
// another program holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <thread>

#include "platform/DurableFile.h"
#include "platform/Exception.h"
#include "platform/FileReplace.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "platform/win32/Scoped.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/Utf16.h"
#include "rename/PlannedRun.h"
#include "rename/RenameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wine.h"

namespace {

std::wstring SystemPathOf(const std::string& path) {
  std::wstring wide;
  EXPECT_TRUE(ToSystemPath(path, wide)) << path;
  return wide;
}

// The entries of a folder as the services list them, in the order found.
std::vector<std::string> Listed(const std::string& folder) {
  std::vector<std::string> names;
  SystemFileServices().FindFiles(folder + "*", faAnyFile, [&](const TSearchRec& entry) {
    if (entry.Name != "." && entry.Name != "..") names.push_back(entry.Name);
  });
  std::sort(names.begin(), names.end());
  return names;
}

class TQuietDialogs final : public TDialogs {
 public:
  void ShowMessage(const std::string& text) override { Shown.push_back(text); }
  bool Confirm(const std::string&) override { return true; }
  std::vector<std::string> Shown;
};

TEST(ExactConversion, RefusesWhatIsNotUtf8AndKeepsAnUnpairedSurrogateApart) {
  const char* const invalid[] = {
      "a\xFF", "a\xC3(", "\xC0\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80", "\x80", "caf\xE9",
  };
  for (const char* text : invalid) {
    SCOPED_TRACE(text);
    std::wstring wide = L"left over";
    EXPECT_FALSE(Utf8ToUtf16Exact(text, wide));
    EXPECT_TRUE(wide.empty());
  }
  std::wstring wide;
  EXPECT_TRUE(Utf8ToUtf16Exact("", wide));
  ASSERT_TRUE(Utf8ToUtf16Exact("\xC3\xA9\xF0\x9F\x93\xB7", wide));  // é and a camera
  EXPECT_EQ(wide, std::wstring(L"\x00E9\xD83D\xDCF7"));

  EXPECT_EQ(SystemNameToUtf8(L"\x00E9\xD83D\xDCF7.jpg"), "\xC3\xA9\xF0\x9F\x93\xB7.jpg");
  EXPECT_EQ(SystemNameToUtf8(L"a\xD800.jpg"), "a\xED\xA0\x80.jpg");
  EXPECT_EQ(SystemNameToUtf8(L"a\xDC00\xD800"), "a\xED\xB0\x80\xED\xA0\x80");
  EXPECT_FALSE(Utf8ToUtf16Exact(SystemNameToUtf8(L"a\xD800.jpg"), wide));
}

TEST(ExactConversion, AnEditBoxGivesBackWhatTheSystemNamedAndRefusesNothing) {
  const wchar_t* const names[] = {L"",
                                  L"C:\\Photos\\\x00E9\xD83D\xDCF7",
                                  L"a\xD800.jpg",
                                  L"\xDC00\xD800",
                                  L"\xDBFF",
                                  L"x\xDFFFy\xD800"};
  for (const wchar_t* name : names) {
    SCOPED_TRACE(SystemNameToUtf8(name));
    EXPECT_EQ(Utf8ToSystemName(SystemNameToUtf8(name)), name);
  }
  // Bytes that are no UTF-8 and no surrogate's form show as U+FFFD, as the lenient conversion
  // shows them.
  for (const char* text : {"a\xFF", "\xED\xA0", "caf\xE9", "\xC0\xAF"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Utf8ToSystemName(text), Utf8ToUtf16(text));
  }
}

TEST(SystemPath, IsTheFullPathInItsLongForm) {
  const struct {
    const char* path;
    const wchar_t* system;
  } rows[] = {
      {"C:\\Photos\\a.jpg", L"\\\\?\\C:\\Photos\\a.jpg"},
      {"C:/Photos/2005/../a.jpg", L"\\\\?\\C:\\Photos\\a.jpg"},
      {"C:\\Photos\\.\\*.jpg", L"\\\\?\\C:\\Photos\\*.jpg"},
      {"\\\\server\\share\\Photos\\a.jpg", L"\\\\?\\UNC\\server\\share\\Photos\\a.jpg"},
      {"\\\\?\\C:\\Photos\\..\\a.jpg", L"\\\\?\\C:\\Photos\\..\\a.jpg"},  // taken as given
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(SystemPathOf(row.path), row.system);
  }
  std::wstring wide;
  std::string why;
  EXPECT_FALSE(ToSystemPath("", wide, &why));
  EXPECT_FALSE(ToSystemPath("C:\\caf\xE9.jpg", wide, &why));
  EXPECT_EQ(why, "the name is not valid Unicode");
}

TEST(RefusedNames, FailTheOpenAndTheRenameAndTouchNoOtherFile) {
  TTempDir dir;
  // What a lenient conversion makes of "a\xE9.jpg": the name of another file.
  dir.Write("a\xEF\xBF\xBD.jpg", CameraJpeg("2005:06:12 14:33:01"));
  const std::string refused = dir.Path() + "a\xE9.jpg";
  EXPECT_THROW(TFileStream(refused, fmOpenRead | fmShareDenyWrite), EFOpenError);
  std::string why;
  EXPECT_FALSE(SystemFileServices().RenameFile(refused, dir.Path() + "b.jpg", &why));
  EXPECT_EQ(why, "the name is not valid Unicode");
  why.clear();
  EXPECT_FALSE(SystemFileServices().RenameFile(dir.Path() + "a\xEF\xBF\xBD.jpg", refused, &why));
  EXPECT_EQ(why, "the name is not valid Unicode");
  EXPECT_FALSE(EntryExists(refused));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a\xEF\xBF\xBD.jpg"});
}

TEST(RefusedNames, ASubFolderWithAnUnpairedSurrogateIsNeverTakenForItsLenientImage) {
  TTempDir dir;
  const std::wstring folder = SystemPathOf(dir.Path());
  if (!CreateDirectoryW((folder + L"a\xD800").c_str(), nullptr))
    GTEST_SKIP() << "this file system holds no unpaired surrogate in a name";
  // What a lenient conversion makes of that name: the name of another folder.
  ASSERT_TRUE(CreateDirectoryW((folder + L"a\xFFFD").c_str(), nullptr));
  std::vector<std::string> listed;
  ListPlainSubFolders(dir.Path(), [&](const std::string& name) { listed.push_back(name); });
  std::sort(listed.begin(), listed.end());
  if (listed.size() != 2) GTEST_SKIP() << "this file system changed the name it was given";
  EXPECT_EQ(listed, (std::vector<std::string>{"a\xED\xA0\x80", "a\xEF\xBF\xBD"}));
  EXPECT_FALSE(IsPlainSubFolder(dir.Path(), "a\xED\xA0\x80")) << "a name no path can spell";
  EXPECT_TRUE(IsPlainSubFolder(dir.Path(), "a\xEF\xBF\xBD"));
}

TEST(RefusedNames, AListedUnpairedSurrogateStopsTheRunAtThatFile) {
  TTempDir dir;
  const std::wstring folder = SystemPathOf(dir.Path());
  {
    TScopedFileHandle odd(CreateFileW((folder + L"a\xD800.jpg").c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!odd.Valid()) GTEST_SKIP() << "this file system holds no unpaired surrogate in a name";
    const TBytes photo = CameraJpeg("2005:06:12 14:33:01");
    DWORD written = 0;
    WriteFile(odd.Get(), photo.data(), static_cast<DWORD>(photo.size()), &written, nullptr);
  }
  const std::vector<std::string> listed = Listed(dir.Path());
  if (listed != std::vector<std::string>{"a\xED\xA0\x80.jpg"})
    GTEST_SKIP() << "this file system changed the name it was given";
  // The file named exactly is never opened as another one, nor renamed.
  TQuietDialogs dialogs;
  std::string selected;
  EXPECT_THROW(RenameFolder(dir.Path(), "", selected, dialogs, SystemFileServices()), EFOpenError);
  EXPECT_EQ(Listed(dir.Path()), listed);
}

// A folder whose path passes 260 characters, made of folders of 40 letters under root.
std::string DeepFolder(const std::string& root) {
  std::string folder = root;
  while (folder.size() < 300) {
    folder += std::string(40, 'd') + "\\";
    EXPECT_TRUE(CreateDirectoryW(SystemPathOf(folder).c_str(), nullptr)) << folder;
  }
  return folder;
}

void WriteThrough(const std::string& path, const TBytes& bytes) {
  TScopedFileHandle file(CreateFileW(SystemPathOf(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file.Valid()) << path;
  DWORD written = 0;
  WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Wine enforces no 260-character limit: there these tests show that every call takes the long
// form; only Windows shows that a call without it would fail.
TEST(LongPaths, AFolderDeeperThan260CharactersIsListedReadAndRenamed) {
  TTempDir root;
  const std::string folder = DeepFolder(root.Path());
  WriteThrough(folder + "IMG_0001.JPG", CameraJpeg("2005:06:12 14:33:01"));
  ASSERT_TRUE(DirectoryExists(folder));
  TQuietDialogs dialogs;
  std::string selected;
  EXPECT_EQ(RenameFolder(folder, "Trip", selected, dialogs, SystemFileServices()),
            TRenameOutcome::Completed);
  EXPECT_EQ(Listed(folder), std::vector<std::string>{"2005-06-12 14-33-01 Trip.jpg"});
  EXPECT_EQ(dialogs.Shown, std::vector<std::string>{"1 files renamed."});
}

TEST(LongPaths, ARecursivePlanWalksSubFoldersPastThe260CharacterLimit) {
  TTempDir root;
  const std::string deep = DeepFolder(root.Path());
  WriteThrough(deep + "IMG_0001.jpg", CameraJpeg("2005:06:12 14:33:01"));
  const std::string parent = FolderOf(deep.substr(0, deep.size() - 1));
  const std::string name = deep.substr(parent.size(), deep.size() - parent.size() - 1);
  std::vector<std::string> listed;
  ListPlainSubFolders(parent, [&](const std::string& found) { listed.push_back(found); });
  EXPECT_EQ(listed, std::vector<std::string>{name});
  EXPECT_TRUE(IsPlainSubFolder(parent, name));
  EXPECT_EQ(AbsolutePath(deep + "." + PathDelim + "IMG_0001.jpg"), deep + "IMG_0001.jpg");

  TPlanOptions options;
  options.Recursive = true;
  const TPlan plan = MakePlan(root.Path(), options, SystemFileServices(), nullptr);
  ASSERT_EQ(plan.Steps.size(), 1u);
  EXPECT_EQ(plan.Steps[0].Kind, TStepKind::Rename) << plan.Steps[0].Problem;
  EXPECT_EQ(plan.Steps[0].NewName, "2005-06-12 14-33-01.jpg");
}

TEST(LongPaths, TheSettingsReplaceAndTheDurableFileWorkPastThe260CharacterLimit) {
  TTempDir root;
  const std::string deep = DeepFolder(root.Path());
  std::string why;
  EXPECT_TRUE(ReplaceFileAtomically(deep + "Settings.ini", "[SETTINGS]\r\n", &why)) << why;
  EXPECT_TRUE(ReplaceFileAtomically(deep + "Settings.ini", "[SETTINGS]\r\nPath=x\r\n", &why))
      << why;
  std::string content;
  EXPECT_EQ(ReadWholeFile(deep + "Settings.ini", content), TReadResult::Read);
  EXPECT_EQ(content, "[SETTINGS]\r\nPath=x\r\n");
  TDurableFile record;
  EXPECT_TRUE(record.Create(deep + "record.txt", "begin\n", why)) << why;
  EXPECT_TRUE(record.Append("end\n", why)) << why;
  EXPECT_EQ(Listed(deep), (std::vector<std::string>{"Settings.ini", "record.txt"}));
}

class HeldPhoto : public ::testing::Test {
 protected:
  HeldPhoto() : From(Dir.Write("a.jpg", TBytes{1, 2, 3})), To(Dir.Path() + "b.jpg") {}

  // Opens the photo as a viewer does: others may read and write it, but not rename it.
  TScopedFileHandle Hold() {
    return TScopedFileHandle(CreateFileW(SystemPathOf(From).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  }

  TTempDir Dir;
  const std::string From, To;
};

TEST_F(HeldPhoto, IsRenamedWhenItsHolderLetsGoWithinAMoment) {
  TScopedFileHandle held = Hold();
  ASSERT_TRUE(held.Valid());
  std::thread release([&held] {
    Sleep(200);
    held.Reset();
  });
  std::string why;
  const bool renamed = SystemFileServices().RenameFile(From, To, &why);
  release.join();
  EXPECT_TRUE(renamed) << why;
  EXPECT_EQ(Dir.Names(), std::vector<std::string>{"b.jpg"});
}

TEST_F(HeldPhoto, HeldForGoodStillFailsWithTheSystemsReason) {
  TScopedFileHandle held = Hold();
  ASSERT_TRUE(held.Valid());
  std::string why;
  EXPECT_FALSE(SystemFileServices().RenameFile(From, To, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(Dir.Names(), std::vector<std::string>{"a.jpg"});
}

TEST(CaseOnlyRename, IsPerformedAndListedUnderItsNewCase) {
  TTempDir dir;
  dir.Write("x.JPG", TBytes{1});
  std::string why;
  EXPECT_TRUE(SystemFileServices().RenameFile(dir.Path() + "x.JPG", dir.Path() + "x.jpg", &why))
      << why;
  // Wine reports the rename done but keeps the old case; Windows changes it.
  if (!RunsUnderWine()) {
    EXPECT_EQ(Listed(dir.Path()), std::vector<std::string>{"x.jpg"});
  }
}

}  // namespace
