#include "rename/PlannedRun.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "formats/Formats.h"
#include "platform/FileNames.h"
#include "platform/Folders.h"
#include "rename/PhotoDates.h"
#include "rename/RenameRecord.h"

namespace {

using TNameSet = std::set<std::string, TFileNameLess>;

// Sub-folders nest a few levels deep in real trees; a bind mount of a folder into itself would
// nest without end.
constexpr int MaxFolderDepth = 64;

// One file of a folder's plan: its name, then what reading it gave.
struct TPhoto {
  std::string Name;
  std::string Extension;  // the new name's: the file's own, in lower case
  std::string Stem;       // the new name without extension; empty when there is no date
  std::string Problem;
  std::string Note;
};

// The read and choose stages for one photo: its date's stem with the text to add, or the
// reason it has none.
void NamePhoto(const std::string& path, const TPlanOptions& options, const std::string& suffix,
               TPhoto& photo) {
  const TPhotoDates dates = ReadPhotoDates(path);
  if (!dates.Problem.empty()) {
    photo.Problem = dates.Problem;
    return;
  }
  TMoment moment;
  if (!ChooseDate(dates, options.Dates, moment, photo.Note, photo.Problem)) return;
  photo.Stem = DefaultStem(moment) + suffix;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string NumberedName(const std::string& stem, unsigned number, const std::string& extension) {
  return number == 1 ? stem + extension : stem + " (" + std::to_string(number) + ")" + extension;
}

// The number n of a name "stem.ext" (1) or "stem (n).ext" (n >= 2), compared as the platform
// compares names; 0 when the name is no name of the stem's group.
unsigned GroupNumber(const std::string& name, const std::string& stem,
                     const std::string& extension) {
  const size_t length = extension.size();
  if (name.size() < length ||
      CompareFileNames(std::string_view(name).substr(name.size() - length), extension))
    return 0;
  const std::string_view base = std::string_view(name).substr(0, name.size() - length);
  if (CompareFileNames(base, stem) == 0) return 1;
  if (base.size() < 4 || base.back() != ')') return 0;
  const size_t open = base.rfind(" (");
  if (open == std::string_view::npos) return 0;
  const std::string_view digits = base.substr(open + 2, base.size() - open - 3);
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number < 2) return 0;
  return CompareFileNames(base.substr(0, open), stem) == 0 ? number : 0;
}

// The reason a planned new name cannot be handed to the file system, or empty.
std::string NewNameProblem(const std::string& folder, const std::string& newName,
                           const TPlanOptions& options) {
  if (newName.size() > MaxNewNameLength) return "the new name is too long";
  if (options.Recordable && !IsRecordablePath(folder + newName, options.Recursive))
    return "the new name cannot be kept in a record";
  return std::string();
}

// Plans one folder: photos in name order, every entry's name (photos included) in taken.
void PlanFolder(const std::string& folder, const std::vector<TPhoto>& photos, TNameSet taken,
                const TPlanOptions& options, std::vector<TPlanStep>& steps) {
  const auto rename = [&](TPlanStep& step, const TPhoto& photo, const std::string& newName) {
    step.NewName = newName;
    step.Problem = NewNameProblem(folder, newName, options);
    if (!step.Problem.empty()) return;
    step.Kind = TStepKind::Rename;
    taken.erase(photo.Name);
    taken.insert(newName);
  };
  // Photos that already hold a name of their group keep it; the others are numbered after them.
  std::map<std::string, unsigned, TFileNameLess> nextNumber;
  std::vector<bool> keeps(photos.size(), false);
  if (options.SameSecond == TSameSecond::Number) {
    for (size_t i = 0; i < photos.size(); ++i)
      keeps[i] = !photos[i].Stem.empty() &&
                 GroupNumber(photos[i].Name, photos[i].Stem, photos[i].Extension) != 0;
  }
  for (size_t i = 0; i < photos.size(); ++i) {
    const TPhoto& photo = photos[i];
    TPlanStep& step = steps.emplace_back();
    step.Folder = folder;
    step.OldName = photo.Name;
    step.Note = photo.Note;
    if (photo.Stem.empty()) {
      step.Problem = photo.Problem;
      continue;
    }
    const std::string plain = photo.Stem + photo.Extension;
    if (keeps[i] || CompareFileNames(photo.Name, plain) == 0) {
      step.Kind = TStepKind::Unchanged;
      continue;
    }
    if (options.SameSecond == TSameSecond::Stop) {
      if (taken.count(plain)) {
        step.NewName = plain;
        step.Problem = "a file of the new name exists (" + plain + ")";
        continue;
      }
      rename(step, photo, plain);
      continue;
    }
    // Each name of a group is tried at most once, so numbering stays linear in the photos and
    // the names they skip.
    unsigned& number = nextNumber.try_emplace(photo.Stem, 1).first->second;
    while (taken.count(NumberedName(photo.Stem, number, photo.Extension))) ++number;
    rename(step, photo, NumberedName(photo.Stem, number, photo.Extension));
    ++number;
  }
}

std::string SystemPath(std::string relative) {
  if (PathDelim != '/') std::replace(relative.begin(), relative.end(), '/', PathDelim);
  return relative;
}

// The run's folders, the given one first, then each sub-folder before the next one of its
// parent, in name order; relative paths ending in '/'.
void ListFolders(const std::string& root, const std::string& relative, int depth,
                 std::vector<std::string>& folders) {
  folders.push_back(relative);
  if (depth >= MaxFolderDepth) return;
  std::vector<std::string> names;
  ListPlainSubFolders(root + SystemPath(relative),
                      [&names](const std::string& name) { names.push_back(name); });
  std::sort(names.begin(), names.end(), TFileNameLess());
  for (const std::string& name : names)
    ListFolders(root, relative + name + "/", depth + 1, folders);
}

}  // namespace

size_t TPlan::Count(TStepKind kind) const {
  return static_cast<size_t>(std::count_if(Steps.begin(), Steps.end(),
                                           [kind](const TPlanStep& s) { return s.Kind == kind; }));
}

std::string TPlan::PathOf(const std::string& relative) const { return Root + SystemPath(relative); }

size_t TPlan::RenamesUnder(TProblemPolicy policy) const {
  size_t count = 0;
  for (const TPlanStep& step : Steps) {
    if (step.Kind == TStepKind::Rename) ++count;
    if (step.Kind == TStepKind::Problem && policy != TProblemPolicy::KeepGoing)
      return policy == TProblemPolicy::AllOrNothing ? 0 : count;
  }
  return count;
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

std::string RunSummary(const TRunResult& result) {
  return GroupedCount(result.Renamed) + " renamed, " + GroupedCount(result.Unchanged) +
         " unchanged, " + GroupedCount(result.Left) + " left";
}

TPlan MakePlan(const std::string& folder, const TPlanOptions& options, TFileServices& files,
               const TProgressFunction& progress) {
  TPlan plan;
  plan.Root = folder;
  plan.Recursive = options.Recursive;
  if (!plan.Root.empty() && plan.Root.back() != PathDelim && plan.Root.back() != '/')
    plan.Root += PathDelim;

  std::vector<std::string> folders;
  if (options.Recursive)
    ListFolders(plan.Root, "", 0, folders);
  else
    folders.push_back("");

  // The list stage: one listing of each folder gives its photos, by the table's extensions,
  // and the name of every entry in it, so that any file's name counts as taken.
  struct TFolderListing {
    std::vector<TPhoto> Photos;
    TNameSet Taken;
  };
  std::vector<TFolderListing> listings(folders.size());
  size_t total = 0;
  for (size_t f = 0; f < folders.size(); ++f) {
    TFolderListing& listing = listings[f];
    files.FindFiles(plan.PathOf(folders[f]) + "*", faAnyFile, [&](const TSearchRec& entry) {
      listing.Taken.insert(entry.Name);
      if ((entry.Attr & faDirectory) != 0) return;
      const TFormat* format = FormatOfName(entry.Name);
      if (format == nullptr || format->Kind != TFileKind::Photo) return;
      listing.Photos.push_back({entry.Name, LowerCase(ExtensionOf(entry.Name)), {}, {}, {}});
    });
    std::sort(listing.Photos.begin(), listing.Photos.end(), [](const TPhoto& a, const TPhoto& b) {
      return CompareFileNames(a.Name, b.Name) < 0;
    });
    total += listing.Photos.size();
  }

  // The read and name stages, photo by photo, then the plan of each folder.
  const std::string suffix = options.TextToAdd.empty() ? std::string() : " " + options.TextToAdd;
  size_t done = 0;
  for (size_t f = 0; f < folders.size(); ++f) {
    for (TPhoto& photo : listings[f].Photos) {
      if (progress) progress(done, total);
      ++done;
      if (options.Recordable && !IsRecordablePath(folders[f] + photo.Name, options.Recursive)) {
        photo.Problem = "the name cannot be kept in a record";
        continue;
      }
      NamePhoto(plan.PathOf(folders[f] + photo.Name), options, suffix, photo);
    }
    PlanFolder(folders[f], listings[f].Photos, std::move(listings[f].Taken), options, plan.Steps);
  }
  if (progress) progress(total, total);
  return plan;
}

TRunResult RunPlan(const TPlan& plan, TProblemPolicy policy, TFileServices& files,
                   TRunObserver& observer) {
  TRunResult result;
  result.Unchanged = plan.Count(TStepKind::Unchanged);
  const size_t total = plan.Steps.size();
  const auto finish = [&] {
    result.Left = total - result.Renamed - result.Unchanged;
    return result;
  };
  if (policy == TProblemPolicy::AllOrNothing && plan.Count(TStepKind::Problem) > 0) {
    for (const TPlanStep& step : plan.Steps) {
      if (step.Kind == TStepKind::Problem) {
        result.StoppedAt = &step;
        result.StopReason = step.Problem;
        break;
      }
    }
    return finish();
  }
  std::vector<const TPlanStep*> renamed;
  for (size_t i = 0; i < total; ++i) {
    observer.Progress(i, total);
    const TPlanStep& step = plan.Steps[i];
    if (step.Kind == TStepKind::Unchanged) continue;
    std::string why = step.Problem;
    if (step.Kind == TStepKind::Rename) {
      if (files.RenameFile(plan.PathOf(step.OldRelative()), plan.PathOf(step.NewRelative()),
                           &why)) {
        ++result.Renamed;
        renamed.push_back(&step);
        observer.Renamed(step);
        continue;
      }
      observer.RenameFailed(step, why);
    }
    if (policy == TProblemPolicy::KeepGoing) continue;
    result.StoppedAt = &step;
    result.StopReason = why;
    if (policy == TProblemPolicy::AllOrNothing) {
      result.RolledBack = true;
      for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) {
        std::string reason;
        const bool back = files.RenameFile(plan.PathOf((*it)->NewRelative()),
                                           plan.PathOf((*it)->OldRelative()), &reason);
        if (back) --result.Renamed;
        observer.TakenBack(**it, back, reason);
      }
    }
    break;
  }
  observer.Progress(total, total);
  return finish();
}
