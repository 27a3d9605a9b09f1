#include "platform/posix/ErrorText.h"

#include <cstring>

std::string ErrorText(int code) {
  // strerror's text for the C locale, e.g. "File exists"; the program sets no other locale.
  return std::strerror(code);
}
