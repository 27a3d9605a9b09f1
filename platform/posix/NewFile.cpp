#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/NewFileBackend.h"
#include "platform/posix/ErrorText.h"

namespace {

// What a new file of its own may be: read and write for all, less what the umask takes away.
constexpr mode_t NewFileMode = 0666;

int Descriptor(intptr_t handle) { return static_cast<int>(handle); }

// Stores the text of code in *why and gives false, for a failing call's return.
bool Fail(int code, std::string* why) {
  if (why != nullptr) *why = ErrorText(code);
  return false;
}

}  // namespace

namespace NewFileBackend {

TCreateResult Create(const std::string& path, const TKeptAttributes& kept, intptr_t& handle,
                     std::string* why) {
  // O_EXCL refuses every entry of that name, a dangling symbolic link too.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
  if (fd < 0) {
    const int error = errno;
    Fail(error, why);
    return error == EEXIST ? TCreateResult::NameExists : TCreateResult::Failed;
  }
  // The umask does not narrow the bits taken over; failing that, the file keeps the usual ones.
  if (kept) ::fchmod(fd, static_cast<mode_t>(*kept));
  handle = fd;
  return TCreateResult::Created;
}

bool Write(intptr_t handle, const char* data, size_t size, size_t& written, std::string* why) {
  for (;;) {
    const ssize_t count = ::write(Descriptor(handle), data, size);
    if (count >= 0) {
      written = static_cast<size_t>(count);
      return true;
    }
    if (errno != EINTR) return Fail(errno, why);
  }
}

std::string WroteNothingReason() { return ErrorText(ENOSPC); }

bool Flush(intptr_t handle, std::string* why) {
  return ::fsync(Descriptor(handle)) == 0 || Fail(errno, why);
}

bool Close(intptr_t handle, std::string* why) {
  return ::close(Descriptor(handle)) == 0 || Fail(errno, why);
}

bool SyncFolder(const std::string& folder, std::string* why) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(errno, why);
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error == 0 || Fail(error, why);
}

}  // namespace NewFileBackend
