// The file fault hook of NewFile.h for one test: installed for the lifetime of an object, and
// hooks that refuse one step of one file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/NewFile.h"

class TFileFault {
 public:
  explicit TFileFault(std::function<bool(TFileStep)> hook) { SetFileFaultHook(std::move(hook)); }
  ~TFileFault() { SetFileFaultHook(nullptr); }
  TFileFault(const TFileFault&) = delete;
  TFileFault& operator=(const TFileFault&) = delete;
};

// A hook that lets the files of the first `allowed` creates through and fails the next file at
// `step`. A replace creates one file (once more for each temporary name it finds taken), and
// each of its later steps is asked after that Create.
inline std::function<bool(TFileStep)> FailFileAfter(int allowed, TFileStep step) {
  auto creates = std::make_shared<int>(0);
  return [=](TFileStep s) {
    if (s == TFileStep::Create) ++*creates;
    return !(s == step && *creates == allowed + 1);
  };
}

inline std::string StepName(TFileStep step) {
  switch (step) {
    case TFileStep::Create:
      return "Create";
    case TFileStep::Write:
      return "Write";
    case TFileStep::Flush:
      return "Flush";
    case TFileStep::SyncFolder:
      return "SyncFolder";
    case TFileStep::RenameOver:
      return "RenameOver";
  }
  return "?";
}
