// slow-disk: a folder shown again at a mount point through FUSE, every read of a file's bytes
// made to wait first, as a card reader or a network share makes a renamer wait. Reads, listings
// and renames pass through to the folder; nothing else is offered. Requests are served by
// several threads, so that reads asked at once wait at once, as on a share. The kernel keeps no
// file's bytes from one open to the next: every open reads through the wait again.
//
// usage: slow-disk FOLDER MOUNTPOINT WAIT_MICROSECONDS
// Stays in the foreground until the mount point is unmounted (fusermount3 -u MOUNTPOINT).
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

int Folder = -1;
std::chrono::microseconds ReadWait{0};

// The path inside the folder: FUSE hands "/" and "/name".
const char* Inside(const char* path) { return path[1] == '\0' ? "." : path + 1; }

int Result(int status) { return status < 0 ? -errno : status; }

int GetAttributes(const char* path, struct stat* st, fuse_file_info*) {
  return Result(fstatat(Folder, Inside(path), st, AT_SYMLINK_NOFOLLOW));
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
  const int fd = openat(Folder, Inside(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return -ENOMEM;
  }
  while (const dirent* entry = readdir(dir)) {
    struct stat st {};
    st.st_ino = entry->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  closedir(dir);
  return 0;
}

int Open(const char* path, fuse_file_info* fi) {
  const int fd = openat(Folder, Inside(path), fi->flags & ~(O_CREAT | O_TRUNC));
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  std::this_thread::sleep_for(ReadWait);
  const ssize_t got = pread(static_cast<int>(fi->fh), buffer, size, offset);
  return got < 0 ? -errno : static_cast<int>(got);
}

int Release(const char*, fuse_file_info* fi) {
  close(static_cast<int>(fi->fh));
  return 0;
}

int Rename(const char* from, const char* to, unsigned int flags) {
  return Result(renameat2(Folder, Inside(from), Folder, Inside(to), flags));
}

int Link(const char* from, const char* to) {
  return Result(linkat(Folder, Inside(from), Folder, Inside(to), 0));
}

int Unlink(const char* path) { return Result(unlinkat(Folder, Inside(path), 0)); }

void* Init(fuse_conn_info*, fuse_config* config) {
  config->use_ino = 1;
  config->kernel_cache = 0;  // each open starts without the file's bytes
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const long wait = argc == 4 ? std::strtol(argv[3], &end, 10) : -1;
  if (argc != 4 || end == argv[3] || *end != '\0' || wait < 0 || wait > 1000000) {
    std::fprintf(stderr, "usage: slow-disk FOLDER MOUNTPOINT WAIT_MICROSECONDS\n");
    return 2;
  }
  Folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Folder < 0) {
    std::perror(argv[1]);
    return 1;
  }
  ReadWait = std::chrono::microseconds(wait);

  fuse_operations operations{};
  operations.getattr = GetAttributes;
  operations.readdir = ReadFolder;
  operations.open = Open;
  operations.read = Read;
  operations.release = Release;
  operations.rename = Rename;
  operations.link = Link;
  operations.unlink = Unlink;
  operations.init = Init;
  char program[] = "slow-disk";
  char foreground[] = "-f";
  char* fuseArgs[] = {program, foreground, argv[2], nullptr};
  return fuse_main(3, fuseArgs, &operations, nullptr);
}
