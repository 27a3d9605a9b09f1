// The computer's time zone for a test. A POSIX test sets it through TZ and puts it back after.
// A Windows program cannot set its own zone; Wine takes the zone from TZ when the program
// starts, so the cross build's CTest entry starts the tests with TZ=Europe/Berlin, and a test
// for a zone the computer does not have skips.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/LocalTime.h"

class TComputerZone {
 public:
  explicit TComputerZone(const char* name) {
#ifndef _WIN32
    if (const char* old = std::getenv("TZ")) FOld = old;
    setenv("TZ", name, 1);
    tzset();
#else
    (void)name;
#endif
  }
  ~TComputerZone() {
#ifndef _WIN32
    if (FOld)
      setenv("TZ", FOld->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
#endif
  }
  TComputerZone(const TComputerZone&) = delete;
  TComputerZone& operator=(const TComputerZone&) = delete;

 private:
#ifndef _WIN32
  std::optional<std::string> FOld;
#endif
};

// Whether the computer's clock is winterOffset seconds from UTC in mid-January 2021 and
// summerOffset in mid-July: the zone a table of expected times was written for.
inline bool ClockKeeps(int winterOffset, int summerOffset) {
  int winter = 0, summer = 0;
  return LocalOffsetAt(SecondsFromCivil({2021, 1, 15, 12, 0, 0}), winter) &&
         LocalOffsetAt(SecondsFromCivil({2021, 7, 15, 12, 0, 0}), summer) &&
         winter == winterOffset && summer == summerOffset;
}
