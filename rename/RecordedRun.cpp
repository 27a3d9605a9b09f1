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

// Thrown out of the run where a stop ends it.
struct TInterrupted {};

// Passes the run's news on, counting the renames made, and before each group, once a stop is
// asked, ends the run there by throwing TInterrupted: RunPlan holds nothing but what it owns.
class TStoppableObserver final : public TRunObserver {
 public:
  TStoppableObserver(const TPlan& plan, TRunObserver& observer, const TStopAsked& stopAsked)
      : FPlan(plan), FObserver(observer), FStopAsked(stopAsked) {}

  void Renamed(const TPlanStep& step) override {
    ++FRenamed;
    FObserver.Renamed(step);
  }
  void RenameFailed(const TPlanStep& step, const std::string& reason) override {
    FObserver.RenameFailed(step, reason);
  }
  void TakenBack(const TPlanStep& step, bool done, const std::string& reason) override {
    if (done) --FRenamed;
    FObserver.TakenBack(step, done, reason);
  }
  // RunPlan tells the step it is about to begin.
  void Progress(size_t done, size_t total) override {
    const std::vector<TPlanStep>& steps = FPlan.Steps;
    if (FStopAsked && done < steps.size() &&
        (done == 0 || steps[done].Group != steps[done - 1].Group) && FStopAsked()) {
      FStoppedBefore = &steps[done];
      throw TInterrupted();
    }
    FObserver.Progress(done, total);
  }

  size_t Renamed() const { return FRenamed; }
  const TPlanStep* StoppedBefore() const { return FStoppedBefore; }

 private:
  const TPlan& FPlan;
  TRunObserver& FObserver;
  const TStopAsked& FStopAsked;
  size_t FRenamed = 0;
  const TPlanStep* FStoppedBefore = nullptr;
};

// Runs the plan; an interrupted run's result is what the observer counted.
void RunStoppable(const TPlan& plan, TProblemPolicy policy, TFileServices& files,
                  TRunObserver& observer, const TStopAsked& stopAsked, TRecordedResult& result) {
  TStoppableObserver stoppable(plan, observer, stopAsked);
  try {
    result.Run = RunPlan(plan, policy, files, stoppable);
  } catch (const TInterrupted&) {
    result.InterruptedBefore = stoppable.StoppedBefore();
    result.Run = TRunResult();
    result.Run.Renamed = stoppable.Renamed();
    result.Run.Unchanged = plan.Count(TStepKind::Unchanged);
    result.Run.Left = plan.Steps.size() - result.Run.Renamed - result.Run.Unchanged;
  }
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

const char* RunEnding(const TRecordedResult& result) {
  return result.InterruptedBefore ? "interrupted"
         : result.Run.RolledBack  ? "taken back"
         : result.Run.StoppedAt   ? "stopped"
         : result.Run.Left > 0    ? "left photos"
                                  : "completed";
}

TRecordedResult RunRecorded(const TPlan& plan, TProblemPolicy policy, const std::string& recordPath,
                            TFileServices& files, TRunObserver& observer,
                            const TStopAsked& stopAsked) {
  TRecordedResult result;
  if (recordPath.empty()) {
    RunStoppable(plan, policy, files, observer, stopAsked, result);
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
  RunStoppable(plan, policy, files, observer, stopAsked, result);
  const std::string closing = std::string(RunEnding(result)) + ", " + RunSummary(result.Run);
  result.Outcome =
      record.Finish(closing, result.Why) ? TRecordedOutcome::Closed : TRecordedOutcome::NotClosed;
  return result;
}
