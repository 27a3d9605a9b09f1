// Helpers of the settings tests: settings files as text, the platform's line ending, and a
// fault hook that is removed again when the test ends.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/FileReplace.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

// The line ending that a write gives a new file.
#ifdef _WIN32
inline const std::string Eol = "\r\n";
#else
inline const std::string Eol = "\n";
#endif

inline void WriteText(const TTempDir& dir, const std::string& name, const std::string& text) {
  dir.Write(name, BytesOf(text));
}

inline std::string ReadText(const TTempDir& dir, const std::string& name) {
  const TBytes bytes = dir.Read(name);
  return std::string(bytes.begin(), bytes.end());
}

// Installs a replace fault hook for the lifetime of the object.
class TReplaceFault {
 public:
  explicit TReplaceFault(std::function<bool(TReplaceStep)> hook) {
    SetReplaceFaultHook(std::move(hook));
  }
  ~TReplaceFault() { SetReplaceFaultHook(nullptr); }
  TReplaceFault(const TReplaceFault&) = delete;
  TReplaceFault& operator=(const TReplaceFault&) = delete;
};

// A hook that lets the first `allowed` replaces through and fails the next one at `step`.
inline std::function<bool(TReplaceStep)> FailReplaceAfter(int allowed, TReplaceStep step) {
  auto replaces = std::make_shared<int>(0);
  return [=](TReplaceStep s) {
    if (s == TReplaceStep::CreateTemp) ++*replaces;
    return !(s == step && *replaces == allowed + 1);
  };
}

// Makes a file read-only, or writable again (so the temporary folder can be removed).
inline void SetReadOnly(const std::string& path, bool readOnly) {
  using std::filesystem::perms;
  std::filesystem::permissions(
      FsPath(path), perms::owner_write | perms::group_write | perms::others_write,
      readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}
