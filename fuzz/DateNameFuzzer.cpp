// fuzz_datename: the date-name check of the rename run. The input is a DateTime value and a text
// to add, separated by a NUL byte. The value goes through IsPlainDateName, and through a whole
// rename run over a photo carrying it; a finding is an accepted name, or a rename target, that
// holds a separator, is "." or "..", or would leave the folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "rename/RenameRun.h"
#include "tests/support/JpegBuilder.h"
#include "tests/support/RecordingDialogs.h"

namespace {

// Lists the real folder, records every rename asked for and performs none, so the folder holds
// the same one photo for every input.
class TRecordingFileServices final : public TFileServicesWrapper {
 public:
  TRecordingFileServices() : TFileServicesWrapper(SystemFileServices()) {}
  bool RenameFile(const std::string& oldPath, const std::string& newPath, std::string*) override {
    Asked.emplace_back(oldPath, newPath);
    return false;
  }
  std::vector<std::pair<std::string, std::string>> Asked;
};

const std::string& PhotoFolder() {
  static const std::string folder = [] {
    const std::string path = ScratchFolder() + "photos/";
    std::filesystem::create_directory(path);
    return path;
  }();
  return folder;
}

bool HoldsSeparator(std::string_view name) {
  return name.find_first_of("/\\:") != std::string_view::npos;
}

bool HoldsControlCharacter(std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32) return true;
  }
  return false;
}

// A name, joined to the folder, that stays a plain entry of that folder.
void CheckStaysInFolder(std::string_view what, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || HoldsSeparator(name))
    Finding(what, Printable(name));
  const std::filesystem::path folder(PhotoFolder());
  const std::filesystem::path joined = (folder / name).lexically_normal();
  if (joined.parent_path() != folder.parent_path()) Finding(what, Printable(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string dateTime(input.substr(0, nul));
  const std::string textToAdd(nul == std::string_view::npos ? std::string_view()
                                                            : input.substr(nul + 1));

  if (IsPlainDateName(dateTime)) {
    CheckStaysInFolder("an accepted date name", dateTime);
    if (HoldsControlCharacter(dateTime))
      Finding("an accepted date name with a control character", Printable(dateTime));
  }

  // The whole run over one photo that carries the value as its DateTime.
  const TBytes photo = CameraJpeg(dateTime);
  WriteBytes(PhotoFolder() + "photo.jpg", photo.data(), photo.size());
  TRecordingDialogs dialogs;
  TRecordingFileServices files;
  std::string selectedFolder;
  RenameFolder(PhotoFolder(), textToAdd, selectedFolder, dialogs, files);
  for (const auto& [from, to] : files.Asked) {
    if (to.compare(0, PhotoFolder().size(), PhotoFolder()) != 0)
      Finding("a rename target outside the folder", Printable(to));
    const std::string name = to.substr(PhotoFolder().size());
    if (name.size() < 4 || name.substr(name.size() - 4) != ".jpg")
      Finding("a rename target without \".jpg\"", Printable(name));
    // The system sees the name up to its first NUL, which the text to add may hold; control
    // characters are the file system's to refuse.
    CheckStaysInFolder("a rename target", name.substr(0, name.find('\0')));
  }
  return 0;
}
