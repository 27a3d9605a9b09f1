// zorvane-cli.exe as Windows starts it: its own manifest (long paths, never virtualized, Windows
// 7 and later, the system's code page) and its version resource.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/SystemPath.h"

namespace {

BOOL CALLBACK CountResource(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST(ConsoleTool, CarriesItsOwnManifestAndVersion) {
  // The build's path; a cross build's is a Linux path, which Wine shows on drive Z:.
  std::string path = ZORVANE_CLI;
  if (path[0] == '/') path = "Z:" + path;
  std::wstring exe;
  ASSERT_TRUE(ToSystemPath(path, exe));
  const HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  int manifests = 0;
  EnumResourceNamesW(module, MAKEINTRESOURCEW(24), CountResource,
                     reinterpret_cast<LONG_PTR>(&manifests));
  EXPECT_EQ(manifests, 1) << "one manifest, and none of the linker's";
  const HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(manifest, nullptr) << "no manifest for the process";
  const std::string xml(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                        SizeofResource(module, manifest));
  const char* const present[] = {
      ">true</longPathAware>", "level=\"asInvoker\"",
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
  };
  for (const char* text : present) EXPECT_NE(xml.find(text), std::string::npos) << text;
  const char* const absent[] = {
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista, which lacks FindExInfoBasic
      "<activeCodePage",
  };
  for (const char* text : absent) EXPECT_EQ(xml.find(text), std::string::npos) << text;

  const HRSRC version = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
  ASSERT_NE(version, nullptr) << "no version resource";
  const auto* text = static_cast<const wchar_t*>(LockResource(LoadResource(module, version)));
  const std::wstring block(text, SizeofResource(module, version) / sizeof(wchar_t));
  EXPECT_NE(block.find(L"zorvane-cli.exe"), std::wstring::npos);
  FreeLibrary(module);
}

}  // namespace
