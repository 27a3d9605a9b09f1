// fuzz_exif: ReadExifData on the fuzzer's bytes in memory, read both ways the program reads
// photos: into the full tag list and through the rename run's date lookup. A finding is
// what tests/support/ExifAgreement.h checks: an error that is not the reader's own, a tag line
// without a name and "=" or with a byte below 32, or the two readings disagreeing about the
// outcome or the DateTime.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tests/support/ExifAgreement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reading past damage is fuzz_formats' to hold to the other two.
  const std::string problem = ExifReadingsProblem(std::span<const uint8_t>(data, size), false);
  if (!problem.empty()) Finding("the two readings are unsound or disagree", Printable(problem));
  return 0;
}
