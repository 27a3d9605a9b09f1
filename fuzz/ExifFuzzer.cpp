// fuzz_exif: ReadExifData on a file holding the fuzzer's bytes, read both ways the program
// reads photos: into the full tag list and through the rename run's date lookup. A finding is
// what tests/support/ExifAgreement.h checks: an error that is not the reader's own, a tag line
// without a name and "=" or with a byte below 32, or the two readings disagreeing about the
// outcome or the DateTime.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tests/support/ExifAgreement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = ScratchFolder() + "input.jpg";
  WriteBytes(path, data, size);
  const std::string problem = ExifReadingsProblem(path);
  if (!problem.empty()) Finding("the two readings are unsound or disagree", Printable(problem));
  return 0;
}
