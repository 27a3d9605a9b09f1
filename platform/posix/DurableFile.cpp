#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/DurableFileSystem.h"
#include "platform/posix/ErrorText.h"

int DurableCreate(const std::string& path, intptr_t& handle) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  handle = fd;
  return 0;
}

int DurableWrite(intptr_t handle, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(static_cast<int>(handle), data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

int DurableSync(intptr_t handle) { return ::fsync(static_cast<int>(handle)) == 0 ? 0 : errno; }

int DurableSyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

void DurableClose(intptr_t handle) { ::close(static_cast<int>(handle)); }

std::string DurableErrorText(int code) { return ErrorText(code); }
