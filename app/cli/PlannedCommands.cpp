#include "app/cli/PlannedCommands.h"

#include "app/cli/CliOutput.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "rename/RenameRecord.h"
#include "rename/RenameRun.h"

namespace {

bool UsageError(const std::string& text, const char* usage) {
  Err("zorvane-cli: " + text + '\n' + usage);
  return false;
}

bool ParseDates(const std::string& list, std::vector<TDateTag>& dates) {
  dates.clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    const std::string word = list.substr(start, comma - start);
    if (word == "taken")
      dates.push_back(TDateTag::Taken);
    else if (word == "digitized")
      dates.push_back(TDateTag::Digitized);
    else if (word == "modified")
      dates.push_back(TDateTag::Modified);
    else
      return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

bool EndsWithJpg(const std::string& path) {
  return path.size() >= 4 && SameTextIgnoringCase(path.substr(path.size() - 4), ".jpg");
}

std::string Summary(size_t renamed, size_t unchanged, size_t left) {
  return GroupedCount(renamed) + " renamed, " + GroupedCount(unchanged) + " unchanged, " +
         GroupedCount(left) + " left";
}

// Prints each rename as it is made and each failure with its reason, clearing the progress
// line first.
class TConsoleRunObserver final : public TRunObserver {
 public:
  explicit TConsoleRunObserver(TProgressLine& progress) : FProgress(progress) {}
  void Renamed(const TPlanStep& step) override {
    FProgress.Clear();
    Out(step.OldRelative() + " -> " + step.NewRelative() + '\n');
  }
  void RenameFailed(const TPlanStep& step, const std::string& reason) override {
    FProgress.Clear();
    Err(step.OldRelative() + " -> " + step.NewRelative() + ": " + reason + '\n');
  }
  void TakenBack(const TPlanStep& step, bool done, const std::string& reason) override {
    FProgress.Clear();
    if (done)
      Out(step.NewRelative() + " -> " + step.OldRelative() + " (taken back)\n");
    else
      Err(step.NewRelative() + " -> " + step.OldRelative() + ": cannot be taken back: " + reason +
          '\n');
  }
  void Progress(size_t done, size_t total) override { FProgress.Show(done, total); }

 private:
  TProgressLine& FProgress;
};

class TConsoleUndoObserver final : public TUndoObserver {
 public:
  explicit TConsoleUndoObserver(TProgressLine& progress) : FProgress(progress) {}
  void TakenBack(const TRecordLine& line) override {
    FProgress.Clear();
    Out(line.New + " -> " + line.Old + '\n');
  }
  void Conflict(const TRecordLine& line, const std::string& reason) override {
    FProgress.Clear();
    Err(line.New + " -> " + line.Old + ": left alone: " + reason + '\n');
  }
  void Progress(size_t done, size_t total) override { FProgress.Show(done, total); }

 private:
  TProgressLine& FProgress;
};

// The photos a run would rename before it stops or ends.
size_t RenamesToMake(const TPlan& plan, TProblemPolicy policy) {
  size_t count = 0;
  for (const TPlanStep& step : plan.Steps) {
    if (step.Kind == TStepKind::Rename) ++count;
    if (step.Kind == TStepKind::Problem && policy != TProblemPolicy::KeepGoing) {
      return policy == TProblemPolicy::AllOrNothing ? 0 : count;
    }
  }
  return count;
}

bool IsRenameOption(const std::string& arg) {
  const std::string name = arg.substr(0, arg.find('='));
  for (const char* option : {"--yes", "--dry-run", "--date", "--same-second", "--keep-going",
                             "--all-or-nothing", "--record", "--recursive"})
    if (name == option) return true;
  return false;
}

}  // namespace

bool ParseRenameArgs(const std::vector<std::string>& args, TRenameArgs& out) {
  std::vector<std::string> operands;
  bool keepGoing = false, allOrNothing = false, optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // Known options count anywhere; after the first operand, anything else is an operand,
    // so that a TEXT may begin with "--".
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-' && arg[1] == '-' &&
                          (operands.empty() || IsRenameOption(arg));
    if (!isOption) {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // An option's value follows it, or is joined to it with "=".
    std::string value;
    bool joined = false;
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      joined = true;
    }
    const auto takeValue = [&](const char* what) {
      if (joined) return true;
      if (i + 1 >= args.size()) return UsageError(arg + " needs " + what, RenameUsage);
      value = args[++i];
      return true;
    };
    if ((arg == "--yes" || arg == "--dry-run" || arg == "--keep-going" ||
         arg == "--all-or-nothing" || arg == "--recursive") &&
        joined)
      return UsageError(arg + " takes no value", RenameUsage);
    if (arg == "--yes") {
      out.Yes = true;
    } else if (arg == "--dry-run") {
      out.DryRun = true;
    } else if (arg == "--date") {
      if (!takeValue("a LIST")) return false;
      if (!ParseDates(value, out.Plan.Dates))
        return UsageError("--date " + value + ": each date is taken, digitized or modified",
                          RenameUsage);
      out.Planned = true;
    } else if (arg == "--same-second") {
      if (!takeValue("stop or number")) return false;
      if (value == "stop")
        out.Plan.SameSecond = TSameSecond::Stop;
      else if (value == "number")
        out.Plan.SameSecond = TSameSecond::Number;
      else
        return UsageError("--same-second " + value + ": stop or number", RenameUsage);
      out.Planned = true;
    } else if (arg == "--keep-going") {
      keepGoing = out.Planned = true;
    } else if (arg == "--all-or-nothing") {
      allOrNothing = out.Planned = true;
    } else if (arg == "--record") {
      if (!takeValue("a FILE")) return false;
      if (value.empty()) return UsageError("--record needs a FILE", RenameUsage);
      if (EndsWithJpg(value))
        return UsageError("--record " + value + ": a record may not have a .jpg name", RenameUsage);
      out.RecordPath = value;
      out.Planned = true;
    } else if (arg == "--recursive") {
      out.Plan.Recursive = out.Planned = true;
    } else {
      return UsageError("unknown option " + arg, RenameUsage);
    }
  }
  if (keepGoing && allOrNothing)
    return UsageError("--keep-going and --all-or-nothing exclude each other", RenameUsage);
  out.Policy = keepGoing      ? TProblemPolicy::KeepGoing
               : allOrNothing ? TProblemPolicy::AllOrNothing
                              : TProblemPolicy::StopAtFirst;
  if (operands.empty()) return UsageError("rename needs a FOLDER", RenameUsage);
  if (operands.size() > 2) return UsageError("too many operands: " + operands[2], RenameUsage);
  out.Folder = operands[0];
  out.Text = operands.size() > 1 ? operands[1] : std::string();
  out.Plan.TextToAdd = out.Text;
  out.Plan.Recordable = !out.RecordPath.empty();
  return true;
}

int PlannedRename(const TRenameArgs& args) {
  if (!CheckNameText(args.Text)) {
    UsageError("TEXT holds a character that file names forbid: \\ / : * ? \" < > |", RenameUsage);
    return ExitUsage;
  }
  if (!DirectoryExists(args.Folder)) {
    Err(args.Folder + ": not an existing folder\n");
    return ExitFailed;
  }
  std::string absoluteFolder;
  if (!args.RecordPath.empty() && !args.DryRun) {
    if (EntryExists(args.RecordPath)) {
      Err("--record " + args.RecordPath + ": the file exists, and a record is never replaced\n");
      return ExitFailed;
    }
    absoluteFolder = AbsolutePath(args.Folder);
    if (absoluteFolder.empty()) {
      Err(args.Folder + ": its absolute path cannot be formed\n");
      return ExitFailed;
    }
    if (absoluteFolder.back() != PathDelim) absoluteFolder += PathDelim;
  }

  TFileServices& files = SystemFileServices();
  TProgressLine progress;
  const TPlan plan =
      MakePlan(args.Folder, args.Plan, files,
               [&progress](size_t done, size_t total) { progress.Show(done, total); });
  progress.Clear();
  const size_t toRename = plan.Count(TStepKind::Rename);
  const size_t unchanged = plan.Count(TStepKind::Unchanged);
  const size_t problems = plan.Count(TStepKind::Problem);
  if (plan.Steps.empty()) {
    Err("No *.jpg files found in " + plan.Root + '\n');
    return ExitFailed;
  }
  for (const TPlanStep& step : plan.Steps) {
    if (args.DryRun && step.Kind == TStepKind::Rename)
      Out(step.OldRelative() + " -> " + step.NewRelative() + '\n');
    if (step.Kind == TStepKind::Problem) Err(step.OldRelative() + ": " + step.Problem + '\n');
  }
  Out("Plan: " + GroupedCount(toRename) + " to rename, " + GroupedCount(unchanged) +
      " unchanged, " + GroupedCount(problems) + " with a problem\n");
  if (args.DryRun) return problems == 0 ? ExitOk : ExitFailed;

  const size_t willRename = RenamesToMake(plan, args.Policy);
  if (willRename == 0) {
    if (problems > 0 && args.Policy == TProblemPolicy::AllOrNothing)
      Err("Nothing renamed: every problem must be solved first.\n");
    Out(Summary(0, unchanged, toRename + problems) + '\n');
    return problems == 0 ? ExitOk : ExitFailed;
  }
  if (!AskYes("Rename " + GroupedCount(willRename) + " photos in " + plan.Root + "?", args.Yes))
    return ExitFailed;

  TRecordWriter record;
  if (!args.RecordPath.empty()) {
    std::string why;
    if (!record.Begin(args.RecordPath, absoluteFolder, args.Plan.Recursive, plan, why)) {
      Err("--record " + args.RecordPath + ": " + why + "; nothing renamed\n");
      return ExitFailed;
    }
  }
  TConsoleRunObserver observer(progress);
  const TRunResult result = RunPlan(plan, args.Policy, files, observer);
  progress.Clear();
  const std::string summary = Summary(result.Renamed, result.Unchanged, result.Left);
  const char* const ending = result.RolledBack  ? "taken back"
                             : result.StoppedAt ? "stopped"
                             : result.Left > 0  ? "left photos"
                                                : "completed";
  if (result.StoppedAt) {
    Err("Stopped at " + result.StoppedAt->OldRelative() + ": " + result.StopReason + '\n');
    if (result.RolledBack) Err("Every rename made was taken back.\n");
  }
  int status = result.StoppedAt || result.Left > 0 ? ExitFailed : ExitOk;
  if (!args.RecordPath.empty()) {
    std::string why;
    if (!record.Finish(std::string(ending) + ", " + summary, why)) {
      Err("--record " + args.RecordPath + ": the closing line cannot be written: " + why + '\n');
      status = ExitFailed;
    }
  }
  Out(summary + '\n');
  return status;
}

int Undo(const std::vector<std::string>& args) {
  bool yes = false, dryRun = false;
  std::vector<std::string> operands;
  for (const std::string& arg : args) {
    if (arg == "--yes")
      yes = true;
    else if (arg == "--dry-run")
      dryRun = true;
    else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-' && operands.empty()) {
      UsageError("unknown option " + arg, UndoUsage);
      return ExitUsage;
    } else
      operands.push_back(arg);
  }
  if (operands.size() != 1) {
    UsageError(operands.empty() ? "undo needs a RECORD" : "too many operands: " + operands[1],
               UndoUsage);
    return ExitUsage;
  }
  const std::string& path = operands[0];
  TRenameRecord record;
  std::string why;
  if (!LoadRenameRecord(path, record, why)) {
    Err(path + ": refused: " + why + "; nothing renamed\n");
    return ExitFailed;
  }
  Out(record.Closed ? "The run ended: " + record.Closing + '\n'
                    : std::string("The run was broken off before its end.\n"));
  if (!dryRun) {
    if (record.Lines.empty()) {
      Out("0 taken back, 0 not done, 0 conflicts\n");
      return ExitOk;
    }
    if (!AskYes("Take back the " + GroupedCount(record.Lines.size()) + " renames recorded in " +
                    path + " in " + record.Folder + "?",
                yes))
      return ExitFailed;
  }
  TProgressLine progress;
  TConsoleUndoObserver observer(progress);
  const TUndoResult result = UndoRecord(record, SystemFileServices(), observer, dryRun);
  progress.Clear();
  Out(GroupedCount(result.TakenBack) + " taken back, " + GroupedCount(result.NotDone) +
      " not done, " + GroupedCount(result.Conflicts) + " conflicts\n");
  return result.Conflicts == 0 ? ExitOk : ExitFailed;
}
