#include "platform/Wildcard.h"

#include <cstddef>

#include "platform/FileSystem.h"

namespace {
unsigned char Fold(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}
}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  // Greedy matching with one backtrack point: linear in practice, no recursion.
  size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || Fold(mask[m]) == Fold(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool PassesAttributeFilter(unsigned attr, unsigned filter) {
  const unsigned excluded = ~filter & (faHidden | faSysFile | faVolumeID | faDirectory);
  return (attr & excluded) == 0;
}
