#include "platform/FileReplace.h"

#include <utility>

#include "platform/FileReplaceSystem.h"

namespace {

std::function<bool(TReplaceStep)>& FaultHook() {
  static std::function<bool(TReplaceStep)> hook;
  return hook;
}

// Asks the test hook, if one is set, whether step may go on; a refusal gives the reason.
bool StepAllowed(TReplaceStep step, std::string* why) {
  if (!FaultHook() || FaultHook()(step)) return true;
  if (why != nullptr) *why = "Refused by the fault hook (injected)";
  return false;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& content, std::string* why) {
  using namespace FileReplaceSystem;
  TTarget target;
  if (!CheckTarget(path, target, why)) return false;

  if (!StepAllowed(TReplaceStep::CreateTemp, why)) return false;
  TTempFile temp;
  if (!temp.Create(path, target, why)) return false;

  // A refused write still writes the first half, as a disk that fills up part way.
  const bool writeAllowed = StepAllowed(TReplaceStep::WriteTemp, why);
  const size_t size = writeAllowed ? content.size() : content.size() / 2;
  bool ok = temp.WriteAll(content.data(), size, why) && writeAllowed;
  ok = ok && StepAllowed(TReplaceStep::FlushTemp, why) && temp.Flush(why);
  // Closed before the rename in every case: Windows renames no file that is open.
  ok = temp.Close(ok ? why : nullptr) && ok;
  ok = ok && StepAllowed(TReplaceStep::RenameOverTarget, why) && RenameOver(temp.Path(), path, why);
  if (!ok) Remove(temp.Path());
  return ok;
}

void SetReplaceFaultHook(std::function<bool(TReplaceStep)> hook) { FaultHook() = std::move(hook); }
