#include "rename/RecordedRun.h"

#include <vector>

#include "platform/Folders.h"
#include "rename/RenameRecord.h"

namespace {

// The run's folder as the record names it: absolute, with its final separator.
bool RecordFolder(const std::string& folder, std::string& absolute) {
  absolute = AbsolutePath(folder);
  if (absolute.empty()) return false;
  if (absolute.back() != PathDelim) absolute += PathDelim;
  return true;
}

}  // namespace

bool CheckRecordPlace(const std::string& recordPath, const std::string& folder, std::string& why) {
  if (EntryExists(recordPath)) {
    why = "the file exists, and a record is never replaced";
    return false;
  }
  std::string absolute;
  if (!RecordFolder(folder, absolute)) {
    why = "the absolute path of " + folder + " cannot be formed";
    return false;
  }
  return true;
}

const char* RunEnding(const TRunResult& result) {
  return result.InterruptedBefore ? "interrupted"
         : result.RolledBack      ? "taken back"
         : result.StoppedAt       ? "stopped"
         : result.Left > 0        ? "left photos"
                                  : "completed";
}

TRecordedResult RunRecorded(const TPlan& plan, TProblemPolicy policy, const std::string& recordPath,
                            TFileServices& files, TRunObserver& observer,
                            const TStopAsked& stopAsked) {
  TRecordedResult result;
  if (recordPath.empty()) {
    result.Run = RunPlan(plan, policy, files, observer, stopAsked);
    result.Outcome = TRecordedOutcome::Closed;
    return result;
  }
  std::string folder;
  if (!RecordFolder(plan.Root, folder)) {
    result.Why = "the absolute path of " + plan.Root + " cannot be formed";
    return result;
  }
  // Every rename of the plan, also those a stop would leave undone: undo counts them as not
  // done, and a record written before the first rename survives any crash of the run.
  std::vector<TRecordLine> lines;
  for (const TPlanStep& step : plan.Steps) {
    if (step.Kind == TStepKind::Rename) lines.push_back({step.OldRelative(), step.NewRelative()});
  }
  TRecordWriter record;
  if (!record.Begin(recordPath, folder, plan.Recursive, lines, result.Why)) return result;
  result.Run = RunPlan(plan, policy, files, observer, stopAsked);
  const std::string closing = std::string(RunEnding(result.Run)) + ", " + RunSummary(result.Run);
  result.Outcome =
      record.Finish(closing, result.Why) ? TRecordedOutcome::Closed : TRecordedOutcome::NotClosed;
  return result;
}
