// Our profile-file reader and writer against the ones that Windows itself offers.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "platform/win32/Utf16.h"
#include "tests/settings/SettingsFiles.h"

namespace {

std::string TheirRead(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& def) {
  std::wstring buffer(8192, L'\0');
  const DWORD length = GetPrivateProfileStringW(
      Utf8ToUtf16(section).c_str(), Utf8ToUtf16(key).c_str(), Utf8ToUtf16(def).c_str(),
      buffer.data(), static_cast<DWORD>(buffer.size()), Utf8ToUtf16(file).c_str());
  buffer.resize(length);
  return Utf16ToUtf8(buffer);
}

bool TheirWrite(const std::string& file, const std::string& section, const std::string& key,
                const std::string& value) {
  const std::wstring path = Utf8ToUtf16(file);
  const bool ok = WritePrivateProfileStringW(Utf8ToUtf16(section).c_str(), Utf8ToUtf16(key).c_str(),
                                             Utf8ToUtf16(value).c_str(), path.c_str()) != 0;
  // Flushes the system's cache of the file to the disk.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
  return ok;
}

struct TKeyValue {
  std::string Key;
  std::string Value;
};

// Values of the kinds the settings hold, ASCII only: a file without a byte order mark is read by
// the system in the legacy code page, by ours as UTF-8, so only ASCII means the same to both.
const std::vector<TKeyValue> Values = {
    {"Window width", "393"},
    {"Window left", "-20"},
    {"Window state", "1"},
    {"Path", "C:\\Program Files\\My Photos"},
    {"Window top before maximize", "0"},
    {"Path2", "a=b; c"},
    {"Long", std::string(3000, 'L')},
};

class ProfileApiTest : public ::testing::Test {
 protected:
  TTempDir Dir;
};

TEST_F(ProfileApiTest, WhatOursWritesTheSystemReadsTheSame) {
  const std::string file = Dir.Path() + "ours.ini";
  WriteText(Dir, "ours.ini", "; comment\r\n[OTHER]\r\nPath=other\r\n");
  TIniFile ini(file);
  for (const TKeyValue& kv : Values) ini.WriteString("SETTINGS", kv.Key, kv.Value);
  ini.WriteString("SETTINGS", "Window width", "400");  // a replacement in place
  for (const TKeyValue& kv : Values) {
    SCOPED_TRACE(kv.Key);
    const std::string expected = kv.Key == "Window width" ? "400" : kv.Value;
    EXPECT_EQ(TheirRead(file, "SETTINGS", kv.Key, "?"), expected);
    EXPECT_EQ(TheirRead(file, "settings", kv.Key, "?"), expected);
  }
  EXPECT_EQ(TheirRead(file, "OTHER", "Path", "?"), "other");
}

TEST_F(ProfileApiTest, WhatTheSystemWritesOursReadsTheSame) {
  const std::string file = Dir.Path() + "theirs.ini";
  WriteText(Dir, "theirs.ini", "[OTHER]\r\nPath=other\r\n");
  for (const TKeyValue& kv : Values) ASSERT_TRUE(TheirWrite(file, "SETTINGS", kv.Key, kv.Value));
  ASSERT_TRUE(TheirWrite(file, "settings", "WINDOW WIDTH", "400"));
  const TIniFile ini(file);
  for (const TKeyValue& kv : Values) {
    SCOPED_TRACE(kv.Key);
    std::string expected = kv.Key == "Window width" ? "400" : kv.Value;
    if (expected.size() > TIniFile::MaxValueLength) expected.resize(TIniFile::MaxValueLength);
    EXPECT_EQ(ini.ReadString("SETTINGS", kv.Key, "?"), expected);
  }
  EXPECT_EQ(ini.ReadInteger("SETTINGS", "Window left", 0), -20);
  EXPECT_EQ(ini.ReadString("OTHER", "Path", "?"), "other");
}

TEST_F(ProfileApiTest, BothReadHandWrittenFilesAlike) {
  const std::string before = "[OTHER]\r\nPath=other\r\n[ Settings ]\r\n";
  const std::string after = "\r\n[LAST]\r\nPath=last\r\n";
  const std::vector<std::string> files = {
      before + "Path=plain" + after,
      before + "  Path  =  blanks around  " + after,
      before + "PATH=upper case name" + after,
      before + "Path=a=b" + after,
      before + "Path=\"double quoted\"" + after,
      before + "Path='single quoted'" + after,
      before + "Path=\"unclosed" + after,
      before + "Path=" + after,
      before + "Path" + after,
      before + "Path=first\r\nPath=second" + after,
      before + "; Path=comment" + after,
      "Path=before any section\r\n" + before + after,
      "[SETTINGS]\r\nA=1\r\n[SETTINGS]\r\nPath=second section of the name\r\n",
      "[SETTINGS]\r\n[broken header\r\nPath=after a broken header\r\n",
      "[SETTINGS]\nPath=LF only\n",
  };
  int n = 0;
  for (const std::string& text : files) {
    SCOPED_TRACE("file: [" + text + "]");
    // A file of its own for each row, so no cache of the system's can answer from before.
    const std::string name = "hand" + std::to_string(n++) + ".ini";
    WriteText(Dir, name, text);
    const std::string file = Dir.Path() + name;
    EXPECT_EQ(TIniFile(file).ReadString("SETTINGS", "Path", "default"),
              TheirRead(file, "SETTINGS", "Path", "default"));
  }
}

TEST_F(ProfileApiTest, ALegacyCodePageValueReadsAsTheSystemReadsIt) {
  // "München" in the Western European code page; the system reads files without a byte order
  // mark in the legacy code page, and so do we when a value is no UTF-8.
  WriteText(Dir, "legacy.ini", "[SETTINGS]\r\nPath=C:\\Fotos\\M\xFCnchen\r\n");
  const std::string file = Dir.Path() + "legacy.ini";
  const std::string theirs = TheirRead(file, "SETTINGS", "Path", "");
  EXPECT_EQ(TIniFile(file).ReadString("SETTINGS", "Path", ""), theirs);
  if (GetACP() == 1252) {
    EXPECT_EQ(theirs, "C:\\Fotos\\M\xC3\xBCnchen");
  }
}

}  // namespace

#endif
