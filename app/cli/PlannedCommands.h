// The planned rename and its undo on the console: reads their options, tells the plan, asks,
// runs, and turns the outcome into the exit status. The old run without the new options stays
// in ZorvaneCli.cpp.
#pragma once

#include <string>
#include <vector>

#include "rename/PlannedRun.h"

struct TRenameArgs {
  bool Yes = false;
  bool DryRun = false;
  bool Planned = false;  // an option of the planned run was given
  TPlanOptions Plan;
  TProblemPolicy Policy = TProblemPolicy::StopAtFirst;
  std::string RecordPath;
  std::string Folder;
  std::string Text;
};

// Reads rename's arguments. On a usage error prints it, names the option at fault and shows
// the usage, and returns false.
bool ParseRenameArgs(const std::vector<std::string>& args, TRenameArgs& out);

int PlannedRename(const TRenameArgs& args);
int Undo(const std::vector<std::string>& args);
