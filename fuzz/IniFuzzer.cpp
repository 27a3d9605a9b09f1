// fuzz_ini: the profile-file reader and writer on a settings file of the fuzzer's bytes. The
// input chooses a key (one of the ten the program keeps, or a name of its own), a value and the
// file's content. Findings: a write that changes a byte outside its key's line, a key that does
// not read back as written, another key that reads differently afterwards, a refused write
// that changed the file, a temporary file left behind.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

namespace {

const std::string Section = "SETTINGS";
const std::vector<std::string> SettingsKeys = {
    "Window width",
    "Window height",
    "Window left",
    "Window top",
    "Window state",
    "Path",
    "Window width before maximize",
    "Window height before maximize",
    "Window left before maximize",
    "Window top before maximize",
};
// A default no file can hold, so that a read tells a missing key from any value.
const std::string Missing = "\n(missing)\n";

const std::string& IniPath() {
  static const std::string path = ScratchFolder() + "Settings.ini";
  return path;
}

// Takes the fuzzer's bytes field by field.
class TInput {
 public:
  TInput(const uint8_t* data, size_t size) : FText(reinterpret_cast<const char*>(data), size) {}
  uint8_t Byte() {
    if (FText.empty()) return 0;
    const uint8_t b = static_cast<uint8_t>(FText.front());
    FText.remove_prefix(1);
    return b;
  }
  std::string Take(size_t length) {
    const std::string_view part = FText.substr(0, length);
    FText.remove_prefix(part.size());
    return std::string(part);
  }
  std::string Rest() { return Take(FText.size()); }

 private:
  std::string_view FText;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A name that a line of the file can hold so that a read finds it again: no line break, no
// blanks around it (a read trims them), not the start of a section header or of a comment.
bool IsStorableName(std::string_view name, char forbidden) {
  if (name.empty()) return true;
  return !HasLineBreak(name) && name.find(forbidden) == std::string_view::npos &&
         !IsBlank(name.front()) && !IsBlank(name.back()) && name.front() != '[' &&
         name.front() != ';';
}

// A value that a read gives back unchanged: no blanks around it, not in quotes, short enough,
// no byte of the legacy code page conversion (a no-op on POSIX, so any bytes).
bool ReadsBackUnchanged(std::string_view value) {
  if (value.size() > TIniFile::MaxValueLength) return false;
  if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))) return false;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return false;
  return true;
}

size_t Count(std::string_view text, char c) {
  size_t n = 0;
  for (const char x : text) n += x == c;
  return n;
}

// Every byte outside the written key's line is unchanged: between the longest common head and
// tail of the two contents, the old content holds no line break, and the new one holds none
// for a replaced value and at most three for an added key (an ending for an unended last line,
// a section header, the key's own line).
void CheckOnlyOneLineChanged(const std::string& before, const std::string& after, bool keyExisted) {
  size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  const std::string_view removed =
      std::string_view(before).substr(head, before.size() - head - tail);
  const std::string_view added = std::string_view(after).substr(head, after.size() - head - tail);
  if (Count(removed, '\n') > 0 || Count(added, '\n') > (keyExisted ? 0 : 3))
    Finding("a write changed more than its key's line",
            "removed \"" + Printable(removed) + "\", added \"" + Printable(added) + "\"");
}

// The ten keys' values; withNumbers also reads each as a number and a Boolean, which must
// cope with any text.
std::vector<std::string> ReadSettingsKeys(const TIniFile& ini, bool withNumbers) {
  std::vector<std::string> values;
  for (const std::string& key : SettingsKeys) {
    values.push_back(ini.ReadString(Section, key, Missing));
    if (!withNumbers) continue;
    ini.ReadInteger(Section, key, -1);
    ini.ReadBool(Section, key, true);
  }
  return values;
}

void CheckNoStrayFiles() {
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder())) {
    if (entry.path().filename() != "Settings.ini")
      Finding("a write left a file behind", entry.path().filename().string());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInput input(data, size);
  const uint8_t choice = input.Byte();
  const size_t valueLength = input.Byte() | static_cast<size_t>(input.Byte() & 0x0F) << 8;
  const std::string value = input.Take(valueLength);
  std::string section = Section;
  std::string key = SettingsKeys[choice % SettingsKeys.size()];
  if (choice >= 0xC0) key = input.Take(input.Byte() % 32);  // a key of the fuzzer's own
  if (choice >= 0xF0) section = input.Take(input.Byte() % 32);
  const std::string before = input.Rest();

  WriteBytes(IniPath(), before);
  TIniFile ini(IniPath());
  const std::vector<std::string> othersBefore = ReadSettingsKeys(ini, true);
  const bool keyExisted = ini.ReadString(section, key, Missing) != Missing;

  try {
    ini.WriteString(section, key, value);
  } catch (const EIniFileException&) {
    if (ReadBytes(IniPath()) != before) Finding("a refused write changed the file");
    if (!HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value) &&
        section.find(']') == std::string::npos && key.find('=') == std::string::npos)
      Finding("a write of a storable key was refused", Printable(key) + "=" + Printable(value));
    CheckNoStrayFiles();
    return 0;
  }
  CheckNoStrayFiles();
  const std::string after = ReadBytes(IniPath());
  CheckOnlyOneLineChanged(before, after, keyExisted);

  const bool storable = IsStorableName(section, ']') && IsStorableName(key, '=');
  if (storable && ReadsBackUnchanged(value)) {
    const std::string readBack = ini.ReadString(section, key, Missing);
    if (readBack != value)
      Finding("a key does not read back as written",
              Printable(key) + "=" + Printable(value) + " read as " + Printable(readBack));
  }
  const std::vector<std::string> othersAfter = ReadSettingsKeys(ini, false);
  for (size_t i = 0; i < SettingsKeys.size(); ++i) {
    // A name with blanks around it can land on a line that a read of the trimmed name finds.
    const bool written = SameTextIgnoringCase(Trim(section), Section) &&
                         SameTextIgnoringCase(Trim(key), SettingsKeys[i]);
    if (!written && othersAfter[i] != othersBefore[i])
      Finding("a write changed another key", SettingsKeys[i] + ": " + Printable(othersBefore[i]) +
                                                 " became " + Printable(othersAfter[i]));
  }
  return 0;
}
