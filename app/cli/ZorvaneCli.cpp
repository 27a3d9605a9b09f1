// zorvane-cli: the reader and the rename run on the console. "tags" prints what the reader
// finds in photos; "rename" runs the same command as the window's "&Rename" button.
#include <set>
#include <string>
#include <vector>

#include "exif/kxExifStream.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "rename/RenameRun.h"

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

const char* const Usage =
    "usage: zorvane-cli tags FILE...\n"
    "         prints each file's EXIF tag list, one \"name=value\" line per tag\n"
    "       zorvane-cli rename [--yes] [--dry-run] FOLDER [TEXT]\n"
    "         renames FOLDER's *.jpg files to \"YYYY-MM-DD HH-MM-SS[ TEXT].jpg\" after their\n"
    "         EXIF date; --yes answers the confirmation, --dry-run renames nothing\n";

void Out(std::string_view text) { ConsoleWrite(TConsoleStream::Out, text); }
void Err(std::string_view text) { ConsoleWrite(TConsoleStream::Err, text); }

std::string MessageLines(std::string text) {
  for (char& c : text) {
    if (c == '\r') c = '\n';
  }
  return text;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of(PathDelim == '/' ? "/" : "\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class TConsoleDialogs final : public TDialogs {
 public:
  explicit TConsoleDialogs(bool answerYes) : FAnswerYes(answerYes) {}

  void ShowMessage(const std::string& text) override { Out(MessageLines(text) + '\n'); }

  bool Confirm(const std::string& text) override {
    Out(MessageLines(text) + (FAnswerYes ? " [y/N] yes\n" : " [y/N] "));
    if (FAnswerYes) return true;
    std::string answer;
    if (!ConsoleReadLine(answer)) {
      Out("\n");
      return false;  // end of input is no answer, so No
    }
    while (!answer.empty() && (answer.back() == ' ' || answer.back() == '\r')) answer.pop_back();
    return SameTextIgnoringCase(answer, "y") || SameTextIgnoringCase(answer, "yes");
  }

 private:
  bool FAnswerYes;
};

// Prints every rename that succeeds as "old -> new": a record to keep, and to undo from. A
// rename that fails is named on standard error with the system's reason.
class TLoggingFileServices final : public TFileServicesWrapper {
 public:
  using TFileServicesWrapper::TFileServicesWrapper;
  bool RenameFile(const std::string& oldPath, const std::string& newPath,
                  std::string* why) override {
    std::string reason;
    if (!Target().RenameFile(oldPath, newPath, &reason)) {
      Err(BaseName(oldPath) + " -> " + BaseName(newPath) + ": " + reason + '\n');
      if (why != nullptr) *why = reason;
      return false;
    }
    Out(BaseName(oldPath) + " -> " + BaseName(newPath) + '\n');
    return true;
  }
};

// Renames nothing, but fails exactly where the real rename would: on a name that exists in the
// folder, or that an earlier file of the run has taken.
class TDryRunFileServices final : public TFileServicesWrapper {
 public:
  using TFileServicesWrapper::TFileServicesWrapper;
  bool RenameFile(const std::string& oldPath, const std::string& newPath,
                  std::string* why) override {
    // A case-only rename (x.JPG to x.jpg) finds its own file under the new name on Windows,
    // and the real rename performs it.
    const bool sameEntry = SameFileName(oldPath, newPath);
    if (FTaken.count(newPath) ||
        (!sameEntry && !FVacated.count(newPath) && Target().EntryExists(newPath))) {
      if (why != nullptr) *why = "a file of the new name exists";
      return false;
    }
    FTaken.erase(oldPath);
    FVacated.insert(oldPath);
    FVacated.erase(newPath);
    FTaken.insert(newPath);
    return true;
  }

 private:
  // Names as the file system compares them: on Windows, letter case ignored.
  std::set<std::string, TFileNameLess> FTaken;
  std::set<std::string, TFileNameLess> FVacated;
};

int Tags(const std::vector<std::string>& files) {
  if (files.empty()) {
    Err(Usage);
    return ExitUsage;
  }
  bool allTrue = true;
  std::string out;
  for (const std::string& file : files) {
    TStringList list;
    std::string outcome;
    try {
      outcome = ReadExifData(file, list) ? "true" : "false";
    } catch (const Exception& e) {
      outcome = "error: " + e.Message();
    }
    allTrue = allTrue && outcome == "true";
    out.clear();
    out += "# " + file + ": " + outcome + "\n";
    for (int i = 0; i < list.Count(); ++i) {
      out += list[i];
      out += '\n';
    }
    Out(out);
  }
  return allTrue ? ExitOk : ExitFailed;
}

int Rename(const std::vector<std::string>& args) {
  bool yes = false, dryRun = false;
  std::vector<std::string> operands;
  for (const std::string& arg : args) {
    if (arg == "--yes")
      yes = true;
    else if (arg == "--dry-run")
      dryRun = true;
    else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-' && operands.empty()) {
      Err("unknown option " + arg + '\n' + Usage);
      return ExitUsage;
    } else
      operands.push_back(arg);
  }
  if (operands.empty() || operands.size() > 2) {
    Err(Usage);
    return ExitUsage;
  }
  const std::string folder = operands[0];
  const std::string text = operands.size() > 1 ? operands[1] : std::string();

  TConsoleDialogs dialogs(yes);
  TDryRunFileServices simulated(SystemFileServices());
  TFileServices& target = dryRun ? static_cast<TFileServices&>(simulated) : SystemFileServices();
  TLoggingFileServices logged(target);
  if (dryRun) Out("Dry run: nothing is renamed.\n");
  std::string selectedFolder;
  try {
    const TRenameOutcome outcome = RenameFolder(folder, text, selectedFolder, dialogs, logged);
    return outcome == TRenameOutcome::Completed ? ExitOk : ExitFailed;
  } catch (const std::exception& e) {
    Err(ErrorBoxText(e.what()) + '\n');
    return ExitFailed;
  }
}

}  // namespace

int main() {
  std::vector<std::string> args = CommandLineArguments();
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    ConsoleWrite(args.empty() ? TConsoleStream::Err : TConsoleStream::Out, Usage);
    return args.empty() ? ExitUsage : ExitOk;
  }
  const std::string verb = args[0];
  args.erase(args.begin());
  if (verb == "tags") return Tags(ExpandWildcards(args));
  if (verb == "rename") return Rename(args);
  Err("unknown command " + verb + '\n' + Usage);
  return ExitUsage;
}
