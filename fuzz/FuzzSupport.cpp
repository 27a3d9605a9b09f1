#include "fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// The folder's path for the exit handler, which runs after static strings are gone.
char ScratchPath[4096];

std::string MakeScratchFolder() {
  const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : nullptr;
  std::string pattern = std::string(base ? base : std::filesystem::temp_directory_path().c_str()) +
                        "/zorvane-fuzz-XXXXXX";
  if (pattern.size() >= sizeof ScratchPath || mkdtemp(pattern.data()) == nullptr)
    Finding("cannot create a scratch folder", pattern);
  pattern.copy(ScratchPath, pattern.size());
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchPath, ignored);
  });
  return pattern + "/";
}

}  // namespace

const std::string& ScratchFolder() {
  static const std::string folder = MakeScratchFolder();
  return folder;
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Finding("cannot write the input file", path);
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written <= 0) Finding("cannot write the input file", path);
    data += written;
    size -= static_cast<size_t>(written);
  }
  close(fd);
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  WriteBytes(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string ReadBytes(const std::string& path) {
  std::string content;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return content;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    content.append(buffer, static_cast<size_t>(n));
  close(fd);
  return content;
}

void Finding(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "finding: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty())
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::fflush(stderr);
  std::abort();
}

std::string Printable(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127 && c != '\\') {
      text.push_back(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      text += escaped;
    }
  }
  return text;
}
