// The planned run with its record: where a record may go, the record written and forced to the
// disk before the first rename, the run, and the record's closing line on how it ended. The
// console tool words, asks and prints; the order and the rules are kept here.
#pragma once

#include <string>

#include "platform/FileSystem.h"
#include "rename/PlannedRun.h"

// Checked before a plan is made, so that nothing is read or asked in vain: a record is never
// written over an existing file, and it names the run's folder by its absolute path. False,
// with the reason, when the record cannot be kept at recordPath.
bool CheckRecordPlace(const std::string& recordPath, const std::string& folder, std::string& why);

enum class TRecordedOutcome {
  NotBegun,   // the record could not be written: nothing was renamed
  Closed,     // the run ran and its record holds its closing line (or no record was asked for)
  NotClosed,  // the run ran, but its closing line could not be written
};

struct TRecordedResult {
  TRecordedOutcome Outcome = TRecordedOutcome::NotBegun;
  TRunResult Run;
  std::string Why;  // the record's failure, for NotBegun and NotClosed
};

// How a run ended, in the words of the record's closing line: "completed", "stopped",
// "left photos", "taken back" or "interrupted".
const char* RunEnding(const TRunResult& result);

// Runs the plan under the policy. With a recordPath, first writes the record of every rename
// the plan holds and forces it to the disk (a record that cannot be written renames nothing),
// then closes it with "end ENDING, SUMMARY". Without one, only runs the plan. stopAsked is
// RunPlan's: an interrupted run keeps what it renamed, and undo takes it back.
TRecordedResult RunRecorded(const TPlan& plan, TProblemPolicy policy, const std::string& recordPath,
                            TFileServices& files, TRunObserver& observer,
                            const TStopAsked& stopAsked = nullptr);
