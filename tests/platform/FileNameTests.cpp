// Names compared as the file system compares them, and a date name spelled once, as the name
// it becomes on the disk.
#include <gtest/gtest.h>

#include "platform/FileNames.h"
#include "platform/TextConversion.h"

namespace {

TEST(CompareFileNames, AsTheFileSystemTellsNamesApart) {
#ifdef _WIN32
  const bool caseIgnored = true;
#else
  const bool caseIgnored = false;
#endif
  const struct {
    const char* a;
    const char* b;
    bool sameOnWindows;
  } rows[] = {
      {"x.jpg", "x.jpg", true},
      {"x.JPG", "x.jpg", true},
      {"C:\\Photos\\IMG_1.JPG", "c:\\photos\\img_1.jpg", true},
      {"\xC3\x89t\xC3\xA9.jpg", "\xC3\xA9T\xC3\x89.JPG", true},  // Été, éTÉ: beyond ASCII too
      {"\xCE\xA3.jpg", "\xCF\x83.jpg", true},                    // Greek capital and small sigma
      {"a.jpg", "b.jpg", false},
      {"a.jpg", "a.jpg ", false},
      {"stra\xC3\x9F"
       "e",
       "strasse", false},  // ordinal: no folding of ß into ss
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " | " + row.b);
    const bool same = caseIgnored ? row.sameOnWindows : std::string(row.a) == row.b;
    EXPECT_EQ(SameFileName(row.a, row.b), same);
    EXPECT_EQ(CompareFileNames(row.a, row.b) == 0, same);
    EXPECT_EQ(CompareFileNames(row.a, row.b) < 0, CompareFileNames(row.b, row.a) > 0);
  }
}

TEST(CompareFileNames, IsAStrictOrderWithTextsThatNameNoFile) {
  const std::string invalid = "a\xFF.jpg";
  const std::string names[] = {"a.jpg", "B.jpg", "b.jpg", invalid, "c.jpg"};
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      SCOPED_TRACE(a + " | " + b);
      EXPECT_EQ(CompareFileNames(a, b) < 0, CompareFileNames(b, a) > 0);
    }
    EXPECT_EQ(CompareFileNames(a, a), 0);
  }
#ifdef _WIN32
  EXPECT_GT(CompareFileNames(invalid, "z.jpg"), 0);
#endif
}

TEST(FileNameFromText, KeepsUtf8AndReadsOtherBytesAsTheSystemNamesFiles) {
  EXPECT_EQ(FileNameFromText("2005:06:12 14:33:01"), "2005:06:12 14:33:01");
  EXPECT_EQ(FileNameFromText("2005:06:12 14:33:01 \xC3\xA9"), "2005:06:12 14:33:01 \xC3\xA9");
  const std::string latin1 = "2005:06:12 14:33:01 \xE9";  // é in Windows-1252, not UTF-8
#ifdef _WIN32
  EXPECT_EQ(FileNameFromText(latin1), LegacyTextToUtf8(latin1));
  EXPECT_NE(FileNameFromText(latin1), latin1);
#else
  EXPECT_EQ(FileNameFromText(latin1), latin1);
#endif
}

}  // namespace
