// What the planned-run tests share: an observer that says nothing. Their photos are made by
// MarkedJpeg, so that each holds bytes of its own.
#pragma once

#include <string>

#include "rename/PlannedRun.h"
#include "tests/support/JpegBuilder.h"

// Says nothing; the tests look at the result and the folder.
class TQuietRunObserver final : public TRunObserver {
 public:
  void Renamed(const TPlanStep&) override {}
  void RenameFailed(const TPlanStep&, const std::string& reason) override {
    Failures.push_back(reason);
  }
  void TakenBack(const TPlanStep&, bool, const std::string&) override { ++TakenBackCount; }
  void Progress(size_t, size_t) override {}
  std::vector<std::string> Failures;
  int TakenBackCount = 0;
};
