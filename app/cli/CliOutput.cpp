#include "app/cli/CliOutput.h"

#include "app/Version.h"
#include "platform/Console.h"
#include "platform/StringList.h"

void Out(std::string_view text) { ConsoleWrite(TConsoleStream::Out, text); }
void Err(std::string_view text) { ConsoleWrite(TConsoleStream::Err, text); }

bool AskYes(const std::string& question, bool answerYes) {
  Out(question + (answerYes ? " [y/N] yes\n" : " [y/N] "));
  if (answerYes) return true;
  std::string answer;
  if (!ConsoleReadLine(answer)) {
    Out("\n");
    return false;  // end of input is no answer, so No
  }
  while (!answer.empty() && (answer.back() == ' ' || answer.back() == '\r')) answer.pop_back();
  return SameTextIgnoringCase(answer, "y") || SameTextIgnoringCase(answer, "yes");
}

std::string GroupedCount(size_t count) {
  const std::string digits = std::to_string(count);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

TProgressLine::TProgressLine()
    : FTerminal(ConsoleIsTerminal(TConsoleStream::Err)), FStart(TClock::now()) {}

void TProgressLine::Show(size_t done, size_t total) {
  if (!FTerminal) return;
  const TClock::time_point now = TClock::now();
  if (now - FStart <= std::chrono::seconds(1)) return;
  if (FShownLength != 0 && done != total && now - FLastShown < std::chrono::milliseconds(100))
    return;
  FLastShown = now;
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on a literal plus a string here.
  std::string line = "\r";
  line += GroupedCount(done);
  line += " of ";
  line += GroupedCount(total);
  const size_t length = line.size() - 1;
  if (length < FShownLength) line.append(FShownLength - length, ' ');
  Err(line);
  FShownLength = length;
}

void TProgressLine::Clear() {
  if (FShownLength == 0) return;
  std::string blank = "\r";
  blank.append(FShownLength, ' ');
  blank += '\r';
  Err(blank);
  FShownLength = 0;
}

std::string VersionText() { return std::string("zorvane-cli ") + ZORVANE_VERSION; }

const char* const TagsUsage = "usage: zorvane-cli tags FILE...\n";

const char* const RenameUsage =
    "usage: zorvane-cli rename [--yes] [--dry-run] [--date LIST] [--same-second stop|number]\n"
    "                          [--keep-going | --all-or-nothing] [--record FILE] [--recursive]\n"
    "                          FOLDER [TEXT]\n";

const char* const UndoUsage = "usage: zorvane-cli undo [--yes] [--dry-run] RECORD\n";

const char* const Usage =
    "usage: zorvane-cli tags FILE...\n"
    "       zorvane-cli rename [--yes] [--dry-run] [--date LIST] [--same-second stop|number]\n"
    "                          [--keep-going | --all-or-nothing] [--record FILE] [--recursive]\n"
    "                          FOLDER [TEXT]\n"
    "       zorvane-cli undo [--yes] [--dry-run] RECORD\n"
    "       zorvane-cli --version\n"
    "       zorvane-cli --help | help [COMMAND]\n";

const char* const HelpText =
    "Commands:\n"
    "  tags FILE...         prints each file's EXIF tag list, one \"name=value\" line per tag\n"
    "                         zorvane-cli tags IMG_0001.jpg\n"
    "  rename FOLDER [TEXT] renames FOLDER's *.jpg photos to \"YYYY-MM-DD HH-MM-SS[ TEXT].jpg\"\n"
    "                       after their EXIF date, after one confirmation\n"
    "                         zorvane-cli rename ~/Photos Holiday\n"
    "  undo RECORD          takes back the renames of a run written with --record\n"
    "                         zorvane-cli undo ~/holiday.record\n"
    "  --version            prints the program's version\n"
    "                         zorvane-cli --version\n"
    "  --help, help [COMMAND]\n"
    "                       prints this help, or one command's usage\n"
    "                         zorvane-cli help rename\n"
    "\n"
    "Options of rename (any but --yes and --dry-run plans the whole run first: lists the\n"
    "photos in name order, reads every date, shows the problems, then asks):\n"
    "  --yes                answers the confirmation with yes (rename and undo)\n"
    "                         zorvane-cli rename --yes ~/Photos\n"
    "  --dry-run            prints what would be renamed; renames nothing, asks nothing\n"
    "                       (rename and undo)\n"
    "                         zorvane-cli rename --dry-run ~/Photos\n"
    "  --date LIST          the date to name after: taken (DateTimeOriginal), digitized\n"
    "                       (DateTimeDigitized) or modified (DateTime, the default); a\n"
    "                       comma-separated list is tried in order for each photo\n"
    "                         zorvane-cli rename --date taken,modified ~/Photos\n"
    "  --same-second stop|number\n"
    "                       photos that would get the same name: stop at the clash (the\n"
    "                       default), or number them \"... (2).jpg\", \"... (3).jpg\"\n"
    "                         zorvane-cli rename --same-second number ~/Photos\n"
    "  --keep-going         leaves a photo that cannot be renamed, says why, and goes on\n"
    "                         zorvane-cli rename --keep-going ~/Photos\n"
    "  --all-or-nothing     renames nothing unless every photo can be renamed\n"
    "                         zorvane-cli rename --all-or-nothing ~/Photos\n"
    "  --record FILE        writes the plan to FILE before the first rename, for undo\n"
    "                         zorvane-cli rename --record ~/holiday.record ~/Photos\n"
    "  --recursive          renames in every sub-folder too, each folder on its own; never\n"
    "                       follows a link, junction or mount point\n"
    "                         zorvane-cli rename --recursive ~/Photos\n"
    "\n"
    "Exit status: 0 when all went as asked, 1 when the run was declined, stopped or left\n"
    "photos, 2 for a usage error.\n";
