// TIniFile on real files: how values read and convert, and how a write changes only its own line.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "tests/settings/SettingsFiles.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  // A file object over Settings.ini in the test's folder, holding text.
  TIniFile IniWith(const std::string& text) {
    WriteText(Dir, "Settings.ini", text);
    return TIniFile(FileName);
  }
  std::string Text() const { return ReadText(Dir, "Settings.ini"); }

  TTempDir Dir;
  const std::string FileName = Dir.Path() + "Settings.ini";
};

// ---- Reading numbers ----

TEST_F(IniFileTest, IntegerValuesReadByTheConversionRulesOrAsTheDefault) {
  struct Row {
    std::string Text;
    int32_t Expected;
  };
  const std::vector<Row> rows = {
      {"500", 500},
      {"0x1F4", 500},
      {"0X1f4", 500},
      {"$1F4", 500},
      {"$1f4", 500},
      {"x10", 16},
      {"X10", 16},
      {" 12", 12},  // blanks around the value are the reader's to trim
      {"12\t ", 12},
      {"+7", 7},
      {"-42", -42},
      {"00012", 12},
      {"\"500\"", 500},  // enclosing quotes are removed before the conversion
      {"\" 12\"", 12},   // and the conversion skips leading blanks
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"0xFFFFFFFF", -1},  // hexadecimal is a signed 32-bit value
      {"$80000000", INT32_MIN},
      {"$000000001", 1},
      {"-$10", -16},
      {"0x0", 0},
      // Everything below gives the default.
      {"500px", 393},
      {"", 393},
      {"2147483648", 393},
      {"-2147483649", 393},
      {"$100000000", 393},
      {"0x", 393},
      {"$", 393},
      {"x", 393},
      {"-", 393},
      {"-0x10", 393},  // "0x" is replaced only at the very start
      {"0x1F4px", 393},
      {"$G", 393},
      {"1 2", 393},
      {"\"12 \"", 393},
      {"12.5", 393},
      {"1e3", 393},
      {"true", 393},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("value text: [" + row.Text + "]");
    const TIniFile ini = IniWith("[SETTINGS]\nWindow width=" + row.Text + "\n");
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "Window width", 393), row.Expected);
  }
}

TEST_F(IniFileTest, BooleansReadAsIntegersThatAreNotZero) {
  struct Row {
    std::string Text;
    bool Default;
    bool Expected;
  };
  const std::vector<Row> rows = {
      {"1", false, true}, {"2", false, true},     {"-1", false, true},  {"0x10", false, true},
      {"0", true, false}, {"true", false, false}, {"true", true, true}, {"yes", false, false},
      {"", false, false}, {"", true, true},       {"0x0", true, false}, {"1px", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("value text: [" + row.Text + "], default " + std::to_string(row.Default));
    const TIniFile ini = IniWith("[SETTINGS]\nWindow state=" + row.Text + "\n");
    EXPECT_EQ(ini.ReadBool("SETTINGS", "Window state", row.Default), row.Expected);
  }
}

TEST_F(IniFileTest, WrittenIntegersAndBooleansReadBackAsWritten) {
  TIniFile ini(FileName);
  for (const int32_t value : {0, 393, -8, INT32_MAX, INT32_MIN}) {
    ini.WriteInteger("SETTINGS", "Window left", value);
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "Window left", 7), value);
  }
  ini.WriteBool("SETTINGS", "Window state", true);
  EXPECT_TRUE(ini.ReadBool("SETTINGS", "Window state", false));
  EXPECT_EQ(ini.ReadString("SETTINGS", "Window state", ""), "1");
  ini.WriteBool("SETTINGS", "Window state", false);
  EXPECT_EQ(ini.ReadString("SETTINGS", "Window state", ""), "0");
  EXPECT_EQ(ini.ReadString("SETTINGS", "Window left", ""), "-2147483648");
}

// ---- Finding sections, keys and values ----

TEST_F(IniFileTest, NamesMatchWithoutRegardToCaseAndBlanksAroundThem) {
  const TIniFile ini = IniWith("[ settings ]\n   WINDOW Width  =  500  \npath=C:\\A\n");
  EXPECT_EQ(ini.ReadInteger("SETTINGS", "Window width", 1), 500);
  EXPECT_EQ(ini.ReadString("Settings", "PATH", "none"), "C:\\A");
  // Blanks inside a name are part of it.
  EXPECT_EQ(ini.ReadInteger("SETTINGS", "Window  width", 1), 1);
  EXPECT_EQ(ini.ReadInteger("SETTING", "Window width", 1), 1);
}

TEST_F(IniFileTest, AKeyIsFoundOnlyInItsOwnSection) {
  const TIniFile ini = IniWith(
      "Path=before any section\n"
      "[OTHER]\nPath=other\n"
      "[SETTINGS]\nWindow top=3\n"
      "[MORE]\nPath=more\n");
  EXPECT_EQ(ini.ReadString("SETTINGS", "Path", "default"), "default");
  EXPECT_EQ(ini.ReadString("OTHER", "Path", "default"), "other");
  EXPECT_EQ(ini.ReadString("MORE", "Path", "default"), "more");
}

TEST_F(IniFileTest, TheFirstOfTwoEqualKeysIsRead) {
  const TIniFile ini = IniWith("[SETTINGS]\nPath=first\npath=second\n");
  EXPECT_EQ(ini.ReadString("SETTINGS", "Path", ""), "first");
}

TEST_F(IniFileTest, TheValueIsTheTextAfterTheFirstEqualsSignTrimmedAndUnquoted) {
  struct Row {
    std::string Line;
    std::string Expected;
  };
  const std::vector<Row> rows = {
      {"Path=C:\\My Photos\\", "C:\\My Photos\\"},
      {"Path = a=b ", "a=b"},
      {"Path=\t x \t", "x"},
      {"Path=\"C:\\Quoted \"", "C:\\Quoted "},
      {"Path='single'", "single"},
      {"Path=\"\"", ""},
      {"Path=\"half", "\"half"},
      {"Path=\"mixed'", "\"mixed'"},
      {"Path=\"a\" \"b\"", "a\" \"b"},
      {"Path=", ""},        // present but empty: not the default
      {"Path", "default"},  // no "=": no key
      {"; Path=commented", "default"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("line: [" + row.Line + "]");
    const TIniFile ini = IniWith("[SETTINGS]\n" + row.Line + "\n");
    EXPECT_EQ(ini.ReadString("SETTINGS", "Path", "default"), row.Expected);
  }
}

TEST_F(IniFileTest, FilesWithLfCrLfOrAByteOrderMarkReadAlike) {
  for (const std::string& text : {std::string("[SETTINGS]\nWindow top=5\nPath=x\n"),
                                  std::string("[SETTINGS]\r\nWindow top=5\r\nPath=x\r\n"),
                                  std::string("\xEF\xBB\xBF[SETTINGS]\r\nWindow top=5\nPath=x"),
                                  std::string("[SETTINGS]\r\nWindow top=5\r\nPath=x\r")}) {
    SCOPED_TRACE(text);
    const TIniFile ini = IniWith(text);
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "Window top", 0), 5);
    EXPECT_EQ(ini.ReadString("SETTINGS", "Path", ""), "x");
  }
}

TEST_F(IniFileTest, AMissingFileOrFolderGivesTheDefaults) {
  const TIniFile missing(Dir.Path() + "none.ini");
  EXPECT_EQ(missing.ReadString("SETTINGS", "Path", "d"), "d");
  EXPECT_EQ(missing.ReadInteger("SETTINGS", "Window width", 393), 393);
  EXPECT_FALSE(missing.ReadBool("SETTINGS", "Window state", false));
  const TIniFile noFolder(Dir.Path() + "no folder" + PathDelim + "Settings.ini");
  EXPECT_EQ(noFolder.ReadInteger("SETTINGS", "Window width", 393), 393);
  EXPECT_TRUE(Dir.Names().empty());
}

TEST_F(IniFileTest, LongValuesAreCutTo2047BytesWithoutSplittingACharacter) {
  const TIniFile ini = IniWith("[SETTINGS]\nPath=" + std::string(3000, 'a') + "\n");
  EXPECT_EQ(ini.ReadString("SETTINGS", "Path", ""), std::string(2047, 'a'));

  // 2046 bytes, then a two-byte character that would end one byte past the limit.
  const std::string cutInside = std::string(2046, 'b') + "\xC3\xA9" + "tail";
  const TIniFile utf8 = IniWith("[SETTINGS]\nPath=" + cutInside + "\n");
  EXPECT_EQ(utf8.ReadString("SETTINGS", "Path", ""), std::string(2046, 'b'));

  const std::string exact = std::string(2045, 'c') + "\xC3\xA9";
  const TIniFile fits = IniWith("[SETTINGS]\nPath=" + exact + "x\n");
  EXPECT_EQ(fits.ReadString("SETTINGS", "Path", ""), exact);
}

TEST_F(IniFileTest, Utf8ValuesReadAsTheyStand) {
  const std::string folder = "C:\\Fotos\\M\xC3\xBCnchen \xE6\x97\xA5\xE6\x9C\xAC";
  const TIniFile ini = IniWith("[SETTINGS]\nPath=" + folder + "\n");
  EXPECT_EQ(ini.ReadString("SETTINGS", "Path", ""), folder);
}

// ---- Writing one key ----

// A file with comments, blank lines, other sections and a key the program does not know.
const std::string Sample =
    "; Zorvane\n"
    "[OTHER]\n"
    "Window width=1\n"
    "\n"
    "[Settings]\n"
    "  window WIDTH = 300  \n"
    "Unknown key = kept  \n"
    "; a comment after the last key\n"
    "\n"
    "[LAST]\n"
    "x=y";

TEST_F(IniFileTest, WritingAnExistingKeyReplacesOnlyItsValue) {
  TIniFile ini = IniWith(Sample);
  ini.WriteInteger("SETTINGS", "Window width", 500);
  std::string expected = Sample;
  expected.replace(expected.find(" 300  "), 6, "500");
  EXPECT_EQ(Text(), expected);
  EXPECT_EQ(ini.ReadInteger("SETTINGS", "Window width", 0), 500);
  EXPECT_EQ(ini.ReadInteger("OTHER", "Window width", 0), 1);
}

TEST_F(IniFileTest, WritingANewKeyAddsItAfterTheLastEntryOfItsSection) {
  TIniFile ini = IniWith(Sample);
  ini.WriteString("SETTINGS", "Path", "C:\\Photos");
  std::string expected = Sample;
  expected.insert(expected.find("; a comment"), "Path=C:\\Photos\n");
  EXPECT_EQ(Text(), expected);
}

TEST_F(IniFileTest, ANewKeyOfAnEmptySectionGoesRightAfterItsHeader) {
  TIniFile ini = IniWith("[SETTINGS]\n\n[LAST]\nx=y\n");
  ini.WriteInteger("SETTINGS", "Window top", -4);
  EXPECT_EQ(Text(), "[SETTINGS]\nWindow top=-4\n\n[LAST]\nx=y\n");
}

TEST_F(IniFileTest, ANewKeyAfterALastLineWithoutEndingGetsALineOfItsOwn) {
  TIniFile ini = IniWith("[SETTINGS]\r\nWindow top=1");
  ini.WriteInteger("SETTINGS", "Window left", 2);
  EXPECT_EQ(Text(), "[SETTINGS]\r\nWindow top=1\r\nWindow left=2\r\n");
}

TEST_F(IniFileTest, AMissingSectionIsAddedAtTheEndOfTheFile) {
  TIniFile ini = IniWith(Sample);
  ini.WriteString("NEW", "Path", "p");
  EXPECT_EQ(Text(), Sample + "\n[NEW]\nPath=p\n");
}

TEST_F(IniFileTest, AMissingFileIsCreatedWithThePlatformsLineEnding) {
  TIniFile ini(FileName);
  ini.WriteString("SETTINGS", "Path", "C:\\");
  ini.WriteInteger("SETTINGS", "Window width", 393);
  EXPECT_EQ(Text(), "[SETTINGS]" + Eol + "Path=C:\\" + Eol + "Window width=393" + Eol);
}

TEST_F(IniFileTest, AddedLinesTakeTheLineEndingOfTheFile) {
  TIniFile crlf = IniWith("; crlf\r\n[SETTINGS]\r\nPath=a\r\n");
  crlf.WriteString("SETTINGS", "Window top", "1");
  crlf.WriteString("OTHER", "x", "2");
  EXPECT_EQ(Text(), "; crlf\r\n[SETTINGS]\r\nPath=a\r\nWindow top=1\r\n[OTHER]\r\nx=2\r\n");

  TIniFile lf = IniWith("[SETTINGS]\nPath=a\n");
  lf.WriteString("SETTINGS", "Window top", "1");
  EXPECT_EQ(Text(), "[SETTINGS]\nPath=a\nWindow top=1\n");
}

TEST_F(IniFileTest, ReplacingAValueKeepsTheLineEndingAndTheByteOrderMark) {
  TIniFile ini = IniWith("\xEF\xBB\xBF[SETTINGS]\r\nPath=old\r\nWindow top=1\n");
  ini.WriteString("settings", "PATH", "new value");
  ini.WriteString("SETTINGS", "Window top", "2");
  EXPECT_EQ(Text(), "\xEF\xBB\xBF[SETTINGS]\r\nPath=new value\r\nWindow top=2\n");
}

TEST_F(IniFileTest, RepeatedWritesLeaveEachKeyOnce) {
  TIniFile ini = IniWith("[SETTINGS]\nPath=a\n");
  for (int i = 0; i < 5; ++i) {
    ini.WriteString("SETTINGS", "Path", std::string("p").append(std::to_string(i)));
    ini.WriteInteger("settings", "WINDOW TOP", i);
  }
  EXPECT_EQ(Text(), "[SETTINGS]\nPath=p4\nWINDOW TOP=4\n");
}

TEST_F(IniFileTest, AValueThatWouldBreakTheLineIsRefusedAndTheFileKept) {
  TIniFile ini = IniWith(Sample);
  EXPECT_THROW(ini.WriteString("SETTINGS", "Path", "a\r\n[EVIL]"), EIniFileException);
  EXPECT_THROW(ini.WriteString("SETTINGS", "Path", "a\nb"), EIniFileException);
  EXPECT_THROW(ini.WriteString("SETTINGS", "Pa=th", "a"), EIniFileException);
  EXPECT_THROW(ini.WriteString("SET]TINGS", "Path", "a"), EIniFileException);
  EXPECT_EQ(Text(), Sample);
}

TEST_F(IniFileTest, AWriteIntoAFolderThatIsMissingRaisesAndCreatesNothing) {
  TIniFile ini(Dir.Path() + "no folder" + PathDelim + "Settings.ini");
  try {
    ini.WriteString("SETTINGS", "Path", "a");
    FAIL() << "the write did not raise";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + ini.FileName());
  }
  EXPECT_TRUE(Dir.Names().empty());
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNotReplaced) {
  // A folder where the file should be: it exists but cannot be read as a file.
  std::filesystem::create_directory(FsPath(FileName));
  TIniFile ini(FileName);
  EXPECT_THROW(ini.WriteString("SETTINGS", "Path", "a"), EIniFileException);
  EXPECT_TRUE(std::filesystem::is_directory(FsPath(FileName)));
  EXPECT_EQ(ini.ReadString("SETTINGS", "Path", "d"), "d");
}

}  // namespace
