#include "platform/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/FileReplaceSystem.h"
#include "platform/posix/ErrorText.h"

namespace {

// Stores the text of code in *why and gives false, for a failing call's return.
bool Fail(int code, std::string* why) {
  if (why != nullptr) *why = ErrorText(code);
  return false;
}

// The folder part of path, for flushing the rename to the disk.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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

namespace FileReplaceSystem {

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

TTempFile::~TTempFile() { Close(nullptr); }

bool TTempFile::Create(const std::string& path, const TTarget& target, std::string* why) {
  for (int n = 0; n < 100; ++n) {
    FPath = path + "." + std::to_string(getpid()) + "." + std::to_string(n) + ".tmp";
    const int fd = open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      FHandle = fd;
      if (target.Exists) fchmod(fd, static_cast<mode_t>(target.Kept));
      return true;
    }
    if (errno != EEXIST) break;
  }
  return Fail(errno, why);
}

bool TTempFile::WriteAll(const char* data, size_t size, std::string* why) {
  while (size > 0) {
    const ssize_t written = write(static_cast<int>(FHandle), data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return Fail(errno, why);
    if (written == 0) return Fail(ENOSPC, why);
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool TTempFile::Flush(std::string* why) {
  return fsync(static_cast<int>(FHandle)) == 0 || Fail(errno, why);
}

bool TTempFile::Close(std::string* why) {
  if (FHandle < 0) return true;
  const int fd = static_cast<int>(FHandle);
  FHandle = -1;
  return close(fd) == 0 || Fail(errno, why);
}

bool RenameOver(const std::string& from, const std::string& to, std::string* why) {
  if (rename(from.c_str(), to.c_str()) != 0) return Fail(errno, why);
  // The rename is durable once the folder's entry is on the disk; failing that is no failure
  // of the replace, which has happened.
  const int folder = open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

void Remove(const std::string& path) { unlink(path.c_str()); }

}  // namespace FileReplaceSystem
