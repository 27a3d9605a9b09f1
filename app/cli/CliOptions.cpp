#include "app/cli/CliOptions.h"

#include <algorithm>
#include <vector>

namespace {

constexpr TOption Table[] = {
    {"--yes", "", cbRename | cbUndo, 0, false,
     "Answers the confirmation question with yes (rename and undo).",
     "zorvane-cli rename --yes ~/Photos"},
    {"--dry-run", "", cbRename | cbUndo, 0, false,
     "Prints what would be done and the problems; renames nothing and asks nothing (rename and "
     "undo).",
     "zorvane-cli rename --dry-run ~/Photos"},
    {"--date", "LIST", cbRename, 0, true,
     "The date each photo is named after: taken (DateTimeOriginal), digitized "
     "(DateTimeDigitized) or modified (DateTime, the window's choice and the default). A "
     "comma-separated list is tried in order for each photo; the first usable date wins.",
     "zorvane-cli rename --date taken,modified ~/Photos"},
    {"--same-second", "stop|number", cbRename, 0, true,
     "What happens when photos would get the same name: stop at the clash (the default), as the "
     "window does, or number them in name order, adding (2), (3) and so on to the names. A "
     "photo that already holds a name of its group keeps it, so the same command run again "
     "renames nothing.",
     "zorvane-cli rename --same-second number ~/Photos Holiday"},
    {"--keep-going", "", cbRename, 1, true,
     "A photo that cannot be renamed is reported and left as it is; the run goes on.",
     "zorvane-cli rename --keep-going ~/Photos"},
    {"--all-or-nothing", "", cbRename, 1, true,
     "If any photo cannot be renamed, every problem is reported and nothing is renamed.",
     "zorvane-cli rename --all-or-nothing ~/Photos"},
    {"--record", "FILE", cbRename, 0, true,
     "Writes the whole plan to FILE and forces it to the disk before the first rename, and how "
     "the run ended after the last; keep it for undo. FILE must not exist yet, and may not have "
     "the name of a photo.",
     "zorvane-cli rename --record ~/holiday.record ~/Photos"},
    {"--recursive", "", cbRename, 0, true,
     "Renames in every sub-folder too, each folder on its own; symbolic links, junctions and "
     "mount points are not followed.",
     "zorvane-cli rename --recursive ~/Photos"},
    {"--version", "", cbProgram, 0, false, "Prints the program's version and exits.",
     "zorvane-cli --version"},
    {"--help", "", cbProgram, 0, false,
     "Prints this help; \"help COMMAND\" or \"COMMAND --help\" prints that command's usage.",
     "zorvane-cli help rename"},
};

constexpr size_t LineWidth = 92;
constexpr size_t HelpColumn = 23;

// The operands a command takes after its options, as the usage shows them.
std::string_view Operands(TCommandBit command) {
  switch (command) {
    case cbTags:
      return "FILE...";
    case cbRename:
      return "FOLDER [TEXT]";
    default:
      return "RECORD";
  }
}

std::string_view CommandName(TCommandBit command) {
  switch (command) {
    case cbTags:
      return "tags";
    case cbRename:
      return "rename";
    default:
      return "undo";
  }
}

// The usage's words of the command: "[--yes]", "[--keep-going | --all-or-nothing]", ...,
// then the operands.
std::vector<std::string> UsageWords(TCommandBit command) {
  std::vector<std::string> words;
  int groupShown = 0;
  for (const TOption& option : Table) {
    if ((option.Commands & command) == 0) continue;
    if (option.Group != 0) {
      if (option.Group == groupShown) continue;
      groupShown = option.Group;
      std::string word = "[";
      for (const TOption& other : Table) {
        if (other.Group != option.Group || (other.Commands & command) == 0) continue;
        if (word.size() > 1) word += " | ";
        word += other.Name;
      }
      words.push_back(word + "]");
      continue;
    }
    std::string word = "[" + std::string(option.Name);
    if (!option.Value.empty()) word += " " + std::string(option.Value);
    words.push_back(word + "]");
  }
  words.emplace_back(Operands(command));
  return words;
}

// "zorvane-cli COMMAND" and its words, wrapped at LineWidth with the words aligned after the
// command; lead goes before the first line, and as blanks before the others.
std::string WrappedUsage(std::string_view lead, TCommandBit command) {
  std::string text = std::string(lead) + "zorvane-cli " + std::string(CommandName(command));
  const size_t indent = text.size() + 1;
  size_t lineStart = 0;
  for (const std::string& word : UsageWords(command)) {
    if (text.size() - lineStart + 1 + word.size() > LineWidth) {
      text += '\n';
      lineStart = text.size();
      text.append(indent - 1, ' ');
    }
    text += ' ';
    text += word;
  }
  return text + '\n';
}

// Words of text filled into lines of at most width, each after indent blanks but the first.
std::string Filled(std::string_view text, size_t firstColumn, size_t indent) {
  std::string out;
  size_t column = firstColumn;
  bool lineEmpty = true;
  while (!text.empty()) {
    const size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    if (!lineEmpty && column + 1 + word.size() > LineWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
  }
  return out + '\n';
}

// One option's lines in --help: name and value, the text at HelpColumn, the example below.
std::string OptionLines(const TOption& option) {
  std::string head = "  " + std::string(option.Name);
  if (!option.Value.empty()) head += " " + std::string(option.Value);
  std::string text = head;
  if (head.size() + 1 > HelpColumn) {
    text += '\n';
    text.append(HelpColumn, ' ');
  } else {
    text.append(HelpColumn - head.size(), ' ');
  }
  text += Filled(option.Help, HelpColumn, HelpColumn);
  text.append(HelpColumn + 2, ' ');
  text += option.Example;
  return text + '\n';
}

// Text for roff: hyphens as \-, backslashes as \e.
std::string Roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '-')
      out += "\\-";
    else if (c == '\\')
      out += "\\e";
    else
      out += c;
  }
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The value's words "stop", "number" of "stop|number".
std::vector<std::string_view> ValueWords(std::string_view value) {
  std::vector<std::string_view> words;
  for (;;) {
    const size_t bar = value.find('|');
    words.push_back(value.substr(0, bar));
    if (bar == std::string_view::npos) return words;
    value.remove_prefix(bar + 1);
  }
}

bool IsPlaceholder(std::string_view value) { return value.find('|') == std::string_view::npos; }

}  // namespace

std::span<const TOption> Options() { return Table; }

const TOption* FindOption(std::string_view name, TCommandBit command) {
  const auto it = std::find_if(std::begin(Table), std::end(Table), [&](const TOption& option) {
    return option.Name == name && (option.Commands & command) != 0;
  });
  return it == std::end(Table) ? nullptr : &*it;
}

std::string ValueNeeded(const TOption& option) {
  if (IsPlaceholder(option.Value)) return "a " + std::string(option.Value);
  std::string words;
  for (const std::string_view word : ValueWords(option.Value)) {
    if (!words.empty()) words += " or ";
    words += word;
  }
  return words;
}

std::string CommandUsage(TCommandBit command) { return WrappedUsage("usage: ", command); }

std::string ProgramUsage() {
  return WrappedUsage("usage: ", cbTags) + WrappedUsage("       ", cbRename) +
         WrappedUsage("       ", cbUndo) +
         "       zorvane-cli --version\n"
         "       zorvane-cli --help | help [COMMAND]\n";
}

std::string OptionsHelp(unsigned commands) {
  std::string text;
  for (const TOption& option : Table) {
    if ((option.Commands & commands) != 0) text += OptionLines(option);
  }
  return text;
}

std::string ManSynopsis(TCommandBit command) {
  std::string text = ".SY zorvane\\-cli\n.B " + std::string(CommandName(command)) + "\n";
  int groupShown = 0;
  for (const TOption& option : Table) {
    if ((option.Commands & command) == 0) continue;
    if (option.Group != 0) {
      if (option.Group == groupShown) continue;
      groupShown = option.Group;
      text += ".RB [";
      bool first = true;
      for (const TOption& other : Table) {
        if (other.Group != option.Group || (other.Commands & command) == 0) continue;
        text += first ? " " : " \" | \" ";
        text += Roff(other.Name);
        first = false;
      }
      text += " ]\n";
      continue;
    }
    if (option.Value.empty()) {
      text += ".RB [ " + Roff(option.Name) + " ]\n";
    } else if (IsPlaceholder(option.Value)) {
      text += ".RB [ " + Roff(option.Name) + "\n.IR " + LowerCase(option.Value) + " ]\n";
    } else {
      text += ".RB [ " + Roff(option.Name) + "\n.BR";
      bool first = true;
      for (const std::string_view word : ValueWords(option.Value)) {
        text += (first ? " " : " | ") + Roff(word);
        first = false;
      }
      text += " ]\n";
    }
  }
  switch (command) {
    case cbTags:
      text += ".IR file \" .\\|.\\|.\"\n";
      break;
    case cbRename:
      text += ".I folder\n.RI [ text ]\n";
      break;
    default:
      text += ".I record\n";
      break;
  }
  return text + ".YS\n";
}

std::string ManOptions() {
  std::string text;
  for (const TOption& option : Table) {
    text += ".TP\n";
    if (option.Value.empty()) {
      text += ".B " + Roff(option.Name) + "\n";
    } else if (IsPlaceholder(option.Value)) {
      text += ".BI " + Roff(option.Name) + " \" " + LowerCase(option.Value) + "\"\n";
    } else {
      text += ".B \"" + Roff(option.Name) + " ";
      bool first = true;
      for (const std::string_view word : ValueWords(option.Value)) {
        if (!first) text += "\\fR|\\fB";
        text += Roff(word);
        first = false;
      }
      text += "\"\n";
    }
    text += Roff(option.Help) + "\n.RS\n.EX\n" + Roff(option.Example) + "\n.EE\n.RE\n";
  }
  return text;
}
