// floor: the least work any renamer of a folder of photos must do, as the benchmark's yardstick.
// Lists the folder, and for each "*.jpg" entry opens it, reads its first 64 KiB in one read,
// closes it and renames it without replacing. It parses nothing: the new name is a date-shaped
// name made from the file's place in the listing, as long as a real date name.
//
// usage: floor FOLDER
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool HasJpgExtension(const char* name) {
  const size_t n = std::strlen(name);
  return n >= 4 && strcasecmp(name + n - 4, ".jpg") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor FOLDER\n");
    return 2;
  }
  DIR* dir = opendir(argv[1]);
  if (!dir) {
    std::perror(argv[1]);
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

  static char head[64 * 1024];
  long renamed = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const int fd = openat(folder, names[i].c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::perror(names[i].c_str());
      break;
    }
    const ssize_t got = read(fd, head, sizeof head);
    close(fd);
    if (got <= 0) {
      std::fprintf(stderr, "floor: cannot read %s\n", names[i].c_str());
      break;
    }
    // One second per file from 1990-01-01 00:00:00 on: distinct for 86,400 files a day.
    char newName[40];
    const unsigned s = static_cast<unsigned>(i);
    std::snprintf(newName, sizeof newName, "1990-01-%02u %02u-%02u-%02u.jpg", 1 + s / 86400,
                  s / 3600 % 24, s / 60 % 60, s % 60);
    if (renameat2(folder, names[i].c_str(), folder, newName, RENAME_NOREPLACE) != 0) {
      std::fprintf(stderr, "floor: rename %s: %s\n", names[i].c_str(), std::strerror(errno));
      break;
    }
    ++renamed;
  }
  closedir(dir);
  std::printf("%ld files renamed.\n", renamed);
  return renamed == static_cast<long>(names.size()) ? 0 : 1;
}
