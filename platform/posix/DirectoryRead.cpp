#include "platform/posix/DirectoryRead.h"

#include <cerrno>
#include <string_view>

#include "platform/posix/ErrorText.h"

bool ReadDirectory(DIR* dir, const std::function<void(const dirent&)>& onEntry, std::string* why) {
  for (;;) {
    // readdir answers both the end and an error with null; only errno tells them apart.
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) return errno == 0 || FailedWith(errno, why);
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") onEntry(*entry);
  }
}

bool FailedWith(int error, std::string* why) {
  if (why != nullptr) *why = ErrorText(error);
  return false;
}
