#include "platform/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

std::function<bool(TReplaceStep)>& FaultHook() {
  static std::function<bool(TReplaceStep)> hook;
  return hook;
}

bool StepAllowed(TReplaceStep step) { return !FaultHook() || FaultHook()(step); }

// Writes all of data, going on after short writes and interrupted calls.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The folder part of path, for flushing the rename to the disk.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a new, empty temporary file beside path; -1 when none can be created.
int CreateTempBeside(const std::string& path, std::string& tempPath) {
  for (int n = 0; n < 100; ++n) {
    tempPath = path + "." + std::to_string(getpid()) + "." + std::to_string(n) + ".tmp";
    const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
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

bool ReplaceFileAtomically(const std::string& path, const std::string& content) {
  // A rename needs only the folder's write access, so the target's own is checked here: a file
  // without its owner's write bit counts as read-only, whoever runs the program.
  struct stat old;
  const bool exists = stat(path.c_str(), &old) == 0;
  if (exists &&
      (!S_ISREG(old.st_mode) || (old.st_mode & S_IWUSR) == 0 || access(path.c_str(), W_OK) != 0))
    return false;

  if (!StepAllowed(TReplaceStep::CreateTemp)) return false;
  std::string tempPath;
  int fd = CreateTempBeside(path, tempPath);
  if (fd < 0) return false;
  if (exists) fchmod(fd, old.st_mode & 07777);

  const bool writeAllowed = StepAllowed(TReplaceStep::WriteTemp);
  const size_t size = writeAllowed ? content.size() : content.size() / 2;
  bool ok = WriteAll(fd, content.data(), size) && writeAllowed;
  ok = ok && StepAllowed(TReplaceStep::FlushTemp) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && StepAllowed(TReplaceStep::RenameOverTarget) &&
       rename(tempPath.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(tempPath.c_str());
    return false;
  }
  // The rename is durable once the folder's entry is on the disk; failing that is no failure
  // of the replace, which has happened.
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

void SetReplaceFaultHook(std::function<bool(TReplaceStep)> hook) { FaultHook() = std::move(hook); }

std::string LegacyTextToUtf8(const std::string& text) { return text; }
