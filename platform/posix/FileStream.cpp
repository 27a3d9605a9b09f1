#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Exception.h"

// POSIX has no deny-write sharing: every mode opens the file read-only.
TFileStream::TFileStream(const std::string& fileName, uint16_t /*mode*/) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError(fileName);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EFOpenError(fileName);  // a directory is no file, as on Windows
  }
  FHandle = fd;
}

TFileStream::~TFileStream() { ::close(static_cast<int>(FHandle)); }

int64_t TFileStream::Seek(int64_t offset) {
  if (offset >= 0) FPosition = offset;
  return FPosition;
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  ssize_t got;
  do {
    got = ::pread(static_cast<int>(FHandle), buffer, static_cast<size_t>(count), FPosition);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return 0;
  FPosition += got;
  return static_cast<int32_t>(got);
}

int64_t TFileStream::Size() const {
  struct stat st;
  if (::fstat(static_cast<int>(FHandle), &st) != 0) return 0;
  return st.st_size;
}
