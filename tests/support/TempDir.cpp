#include "tests/support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/FileSystem.h"

std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

namespace {
std::string Utf8Of(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}
}  // namespace

TTempDir::TTempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    const std::filesystem::path candidate = base / ("zorvane-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      FPath = Utf8Of(candidate) + PathDelim;
      return;
    }
  }
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  std::filesystem::permissions(FsPath(FPath), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(FsPath(FPath), ignored);
}

std::string TTempDir::Write(const std::string& name, const TBytes& bytes) const {
  const std::string path = FPath + name;
  std::ofstream out(FsPath(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::vector<std::string> TTempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(FPath)))
    names.push_back(Utf8Of(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

TBytes TTempDir::Read(const std::string& name) const {
  std::ifstream in(FsPath(FPath + name), std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
