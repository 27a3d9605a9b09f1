#include "platform/CommandLine.h"

#include <windows.h>

#include <algorithm>

#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/Wildcard.h"
#include "platform/win32/Utf16.h"

namespace {

// Whether a long name matches a mask as the search meant it: Windows reads a mask that ends in
// ".*" as one whose dot and extension may be missing, so "*.*" matches every name.
bool MatchesLongName(std::string_view name, std::string_view mask) {
  if (MatchesMask(name, mask)) return true;
  const bool anyExtension = mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*";
  return anyExtension && name.find('.') == std::string_view::npos &&
         MatchesMask(name, mask.substr(0, mask.size() - 2));
}

// The files matching a mask in the last path component, in name order; none when the argument
// holds no mask or nothing matches.
std::vector<std::string> Matches(const std::string& argument) {
  const size_t split = argument.find_last_of("\\/:");
  const size_t maskStart = split == std::string::npos ? 0 : split + 1;
  std::vector<std::string> found;
  if (argument.find_first_of("*?", maskStart) == std::string::npos) return found;
  const std::string folder = argument.substr(0, maskStart);
  // Every kind of file, folders left out. Windows matches the mask against short names too
  // ("*.jpg" finds "a.jpgx" as "A~1.JPG"): only the long name's match counts. A search that
  // fails, part way too, leaves the argument as typed, which the command then cannot open.
  const std::string mask = argument.substr(maskStart);
  const bool listed = SystemFileServices().FindFiles(
      argument, faReadOnly | faHidden | faSysFile | faArchive,
      [&](const TSearchRec& entry) {
        if (MatchesLongName(entry.Name, mask)) found.push_back(entry.Name);
      },
      nullptr);
  if (!listed) found.clear();
  std::sort(found.begin(), found.end(), TFileNameLess());
  for (std::string& name : found) name = folder + name;
  return found;
}

}  // namespace

std::vector<std::string> CommandLineArguments() {
  // Split here, not by CommandLineToArgvW, which makes the quote of "D:\My Photos\" part of
  // the path.
  std::vector<std::string> arguments = SplitCommandLine(SystemNameToUtf8(GetCommandLineW()));
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& arguments) {
  std::vector<std::string> expanded;
  for (const std::string& argument : arguments) {
    std::vector<std::string> found = Matches(argument);
    if (found.empty()) {
      expanded.push_back(argument);  // as typed, so the user sees what matched nothing
    } else {
      expanded.insert(expanded.end(), found.begin(), found.end());
    }
  }
  return expanded;
}
