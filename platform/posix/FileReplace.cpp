#include "platform/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/FileReplaceBackend.h"
#include "platform/posix/ErrorText.h"

namespace {

// Stores the text of code in *why and gives false, for a failing call's return.
bool Fail(int code, std::string* why) {
  if (why != nullptr) *why = ErrorText(code);
  return false;
}

}  // namespace

TReadResult ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  // Non-blocking, so that a pipe in the file's place is refused rather than waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? TReadResult::Missing : TReadResult::Failed;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char buffer[65536];
  while (ok) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) ok = false;
    if (count <= 0) break;
    content.append(buffer, static_cast<size_t>(count));
  }
  close(fd);
  if (!ok) content.clear();
  return ok ? TReadResult::Read : TReadResult::Failed;
}

namespace FileReplaceBackend {

bool CheckTarget(const std::string& path, TTarget& target, std::string* why) {
  struct stat old;
  target.Exists = stat(path.c_str(), &old) == 0;
  if (!target.Exists) return true;
  target.Kept = old.st_mode & 07777;
  if (S_ISDIR(old.st_mode)) return Fail(EISDIR, why);
  // A rename needs only the folder's write access, so the target's own is checked here: a file
  // without its owner's write bit counts as read-only, whoever runs the program.
  if (!S_ISREG(old.st_mode) || (old.st_mode & S_IWUSR) == 0) return Fail(EACCES, why);
  if (access(path.c_str(), W_OK) != 0) return Fail(errno, why);
  return true;
}

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

bool RenameOver(const std::string& from, const std::string& to, std::string* why) {
  return rename(from.c_str(), to.c_str()) == 0 || Fail(errno, why);
}

void Remove(const std::string& path) { unlink(path.c_str()); }

}  // namespace FileReplaceBackend
