// floor: the least work any renamer of a folder of photos must do, as the benchmark's yardstick.
// Lists the folder, and for each "*.jpg" entry opens it, reads its first page (4 KiB) in one
// read, closes it and renames it without replacing. It parses nothing: the new name is a
// date-shaped name made from the file's place in the listing, as long as a real date name.
// With --threads N (N at least 2) every file is opened, read and closed first, N at a time,
// and the renames follow, in listing order on one thread: the floor of a renamer that reads
// all dates before it renames anything. With --read 0 no file is opened: the listing and the
// renames alone, the part of any run that reads no file.
//
// usage: floor [--read BYTES] [--threads N] FOLDER
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr long PageSize = 4096;
constexpr long MaxRead = 1 << 20;
constexpr long MaxThreads = 256;

bool HasJpgExtension(const char* name) {
  const size_t n = std::strlen(name);
  return n >= 4 && strcasecmp(name + n - 4, ".jpg") == 0;
}

// Opens, reads the first bytes of and closes the file; false (with the reason on standard error)
// when any of it fails.
bool ReadHead(int folder, const std::string& name, std::vector<char>& buffer) {
  const int fd = openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(name.c_str());
    return false;
  }
  const ssize_t got = read(fd, buffer.data(), buffer.size());
  close(fd);
  if (got <= 0) {
    std::fprintf(stderr, "floor: cannot read %s\n", name.c_str());
    return false;
  }
  return true;
}

bool RenameToDateShape(int folder, const std::string& name, size_t index) {
  // One second per file from 1990-01-01 00:00:00 on: distinct for 86,400 files a day.
  char newName[40];
  const unsigned s = static_cast<unsigned>(index);
  std::snprintf(newName, sizeof newName, "1990-01-%02u %02u-%02u-%02u.jpg", 1 + s / 86400,
                s / 3600 % 24, s / 60 % 60, s % 60);
  if (renameat2(folder, name.c_str(), folder, newName, RENAME_NOREPLACE) != 0) {
    std::fprintf(stderr, "floor: rename %s: %s\n", name.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

bool NumberArgument(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  long readSize = PageSize;
  long threads = 1;
  int arg = 1;
  for (; arg + 1 < argc; arg += 2) {
    if (std::strcmp(argv[arg], "--read") == 0 &&
        NumberArgument(argv[arg + 1], 0, MaxRead, readSize))
      continue;
    if (std::strcmp(argv[arg], "--threads") == 0 &&
        NumberArgument(argv[arg + 1], 1, MaxThreads, threads))
      continue;
    break;
  }
  if (arg + 1 != argc) {
    std::fprintf(stderr, "usage: floor [--read BYTES] [--threads N] FOLDER\n");
    return 2;
  }
  DIR* dir = opendir(argv[arg]);
  if (!dir) {
    std::perror(argv[arg]);
    return 1;
  }
  // The whole listing first, as a renamer must: renaming while reading the folder could list a
  // renamed file again.
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_type == DT_DIR) continue;
    if (HasJpgExtension(entry->d_name)) names.emplace_back(entry->d_name);
  }
  const int folder = dirfd(dir);

  long renamed = 0;
  if (readSize == 0) {
    for (size_t i = 0; i < names.size() && RenameToDateShape(folder, names[i], i); ++i) ++renamed;
  } else if (threads == 1) {
    std::vector<char> buffer(static_cast<size_t>(readSize));
    for (size_t i = 0; i < names.size(); ++i) {
      if (!ReadHead(folder, names[i], buffer) || !RenameToDateShape(folder, names[i], i)) break;
      ++renamed;
    }
  } else {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> readers;
    for (long t = 0; t < threads; ++t) {
      readers.emplace_back([&] {
        std::vector<char> buffer(static_cast<size_t>(readSize));
        for (size_t i = next++; i < names.size() && !failed; i = next++) {
          if (!ReadHead(folder, names[i], buffer)) failed = true;
        }
      });
    }
    for (std::thread& reader : readers) reader.join();
    for (size_t i = 0; i < names.size() && !failed; ++i) {
      if (!RenameToDateShape(folder, names[i], i)) break;
      ++renamed;
    }
  }
  closedir(dir);
  std::printf("%ld files renamed.\n", renamed);
  return renamed == static_cast<long>(names.size()) ? 0 : 1;
}
