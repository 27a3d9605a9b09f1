#include "formats/Formats.h"

#include <algorithm>

#include "formats/Jpeg.h"
#include "platform/StringList.h"

namespace {

constexpr std::string_view JpegExtensions[] = {".jpg"};

constexpr TFormat Table[] = {
    {"JPEG", TFileKind::Photo, JpegExtensions, IsJpegHead, ReadJpegExif},
};

}  // namespace

std::span<const TFormat> Formats() { return Table; }

std::string_view ExtensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

const TFormat* FormatOfName(std::string_view name) {
  const std::string_view extension = ExtensionOf(name);
  if (extension.empty()) return nullptr;
  for (const TFormat& format : Table) {
    if (std::any_of(format.Extensions.begin(), format.Extensions.end(),
                    [&](std::string_view e) { return SameTextIgnoringCase(e, extension); }))
      return &format;
  }
  return nullptr;
}

const TFormat* FormatToRead(std::span<const uint8_t> head, std::string_view name) {
  for (const TFormat& format : Table) {
    if (format.Sniff(head)) return &format;
  }
  return FormatOfName(name);
}
