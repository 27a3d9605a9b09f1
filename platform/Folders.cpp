#include "platform/Folders.h"

#include "platform/FileSystem.h"
#include "platform/StringList.h"

namespace {

// IsReparseTagNameSurrogate's bit of a reparse tag.
constexpr uint32_t NameSurrogateBit = 0x20000000;

}  // namespace

TSubFolder WindowsSubFolder(uint32_t attributes, uint32_t reparseTag) {
  if ((attributes & faReparsePoint) != 0 && (reparseTag & NameSurrogateBit) != 0)
    return TSubFolder::Link;
  if ((attributes & (faHidden | faSysFile)) == (faHidden | faSysFile)) return TSubFolder::Protected;
  return TSubFolder::Plain;
}

bool IsWindowsSystemFolderName(std::string_view name) {
  return SameTextIgnoringCase(name, "$RECYCLE.BIN") ||
         SameTextIgnoringCase(name, "System Volume Information");
}
