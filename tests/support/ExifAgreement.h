// The check that the program's two readings of a photo agree: the full tag list (the console
// tool's "tags") and the rename run's date lookup. The exif tests, the hostile-file program and
// the exif fuzz target hold every file they read to it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// One reading of one file.
struct TExifReading {
  std::string Outcome;   // "true", "false", or "error: " and the message of the reader's error
  std::string DateTime;  // the DateTime value the reading found, "" when none
  std::string Problem;   // what is wrong with the reading on its own, "" when nothing
  int ErrorLines = 0;    // the tag list's "=[ ERROR ]" lines, of sub-directories that failed
};

// Reads the file's bytes into the full tag list. A problem: an error leaves the reader that is
// not its own ("Out of bounds"), or a line has no name and "=", or holds a byte below 32.
TExifReading ReadTagList(std::span<const uint8_t> file);

// Reads the file's bytes through the date lookup, the only reading the rename run makes. A
// problem: an error leaves the reader that is not its own.
TExifReading ReadDateLookup(std::span<const uint8_t> file);

// Reads the file's bytes as the planned run does, past damage. A problem: an error leaves the
// reader that is not its own.
TExifReading ReadPastDamage(std::span<const uint8_t> file);

// How the two readings of one file disagree: in their outcome, or, where both read the file, in
// the DateTime they found. "" when they agree.
std::string Disagreement(const TExifReading& tags, const TExifReading& date);

// Both readings of the file's bytes and the checks on them, and, withPastDamage, the reading
// past damage, which must find what they find in a file they read whole: the first problem or
// disagreement found, "" when the readings are sound and agree.
std::string ExifReadingsProblem(std::span<const uint8_t> file, bool withPastDamage = true);
