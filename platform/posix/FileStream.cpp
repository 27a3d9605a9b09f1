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
  FSize = st.st_size;
}

TFileStream::~TFileStream() { ::close(static_cast<int>(FHandle)); }

int32_t TFileStream::ReadAt(int64_t offset, void* buffer, int32_t count) {
  ssize_t got;
  do {
    got = ::pread(static_cast<int>(FHandle), buffer, static_cast<size_t>(count), offset);
  } while (got < 0 && errno == EINTR);
  return got < 0 ? 0 : static_cast<int32_t>(got);
}
