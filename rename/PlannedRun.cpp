#include "rename/PlannedRun.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <set>

#include "exif/kxExifStream.h"
#include "platform/FileNames.h"
#include "platform/Folders.h"
#include "rename/RenameRecord.h"
#include "rename/RenameRun.h"

namespace {

using TNameSet = std::set<std::string, TFileNameLess>;

// Sub-folders nest a few levels deep in real trees; a bind mount of a folder into itself would
// nest without end.
constexpr int MaxFolderDepth = 64;

struct TPhoto {
  std::string Name;
  std::string Stem;  // date name and suffix, without ".jpg"; empty when there is no date
  std::string Problem;
};

std::string DateName(const std::string& value) {
  std::string name = value;
  std::replace(name.begin(), name.end(), ':', '-');
  return name;
}

// The photo's date name after the options' list of tags, or the reason why it has none.
std::string ReadDateName(const std::string& path, const std::vector<TDateTag>& dates,
                         std::string& problem) {
  TDateSink sink;
  try {
    if (!ReadExifData(path, sink)) {
      problem = "the EXIF data cannot be read";
      return std::string();
    }
  } catch (const std::exception& e) {
    problem = std::string("the EXIF data cannot be read (") + e.what() + ")";
    return std::string();
  }
  std::string reasons;
  for (const TDateTag tag : dates) {
    const std::string name = DateName(sink.Value(tag));
    const char* why = nullptr;
    if (name.empty())
      why = " is missing";
    else if (name == "0000-00-00 00-00-00")
      why = " is all zero";
    else if (!IsPlainDateName(name))
      why = " is not a plain name";
    else
      return name;
    if (!reasons.empty()) reasons += ", ";
    reasons += DateTagName(tag);
    reasons += why;
  }
  problem = reasons;
  return std::string();
}

std::string NumberedName(const std::string& stem, unsigned number) {
  return number == 1 ? stem + ".jpg" : stem + " (" + std::to_string(number) + ").jpg";
}

// The number n of a name "stem.jpg" (1) or "stem (n).jpg" (n >= 2), compared as the platform
// compares names; 0 when the name is no name of the stem's group.
unsigned GroupNumber(const std::string& name, const std::string& stem) {
  if (name.size() < 4 || CompareFileNames(std::string_view(name).substr(name.size() - 4), ".jpg"))
    return 0;
  const std::string_view base = std::string_view(name).substr(0, name.size() - 4);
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
      keeps[i] = !photos[i].Stem.empty() && GroupNumber(photos[i].Name, photos[i].Stem) != 0;
  }
  for (size_t i = 0; i < photos.size(); ++i) {
    const TPhoto& photo = photos[i];
    TPlanStep& step = steps.emplace_back();
    step.Folder = folder;
    step.OldName = photo.Name;
    if (photo.Stem.empty()) {
      step.Problem = photo.Problem;
      continue;
    }
    const std::string plain = photo.Stem + ".jpg";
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
    while (taken.count(NumberedName(photo.Stem, number))) ++number;
    rename(step, photo, NumberedName(photo.Stem, number));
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

TPlan MakePlan(const std::string& folder, const TPlanOptions& options, TFileServices& files,
               const TProgressFunction& progress) {
  TPlan plan;
  plan.Root = folder;
  if (!plan.Root.empty() && plan.Root.back() != PathDelim && plan.Root.back() != '/')
    plan.Root += PathDelim;

  std::vector<std::string> folders;
  if (options.Recursive)
    ListFolders(plan.Root, "", 0, folders);
  else
    folders.push_back("");

  struct TFolderListing {
    std::vector<TPhoto> Photos;
    TNameSet Taken;
  };
  std::vector<TFolderListing> listings(folders.size());
  size_t total = 0;
  for (size_t f = 0; f < folders.size(); ++f) {
    const std::string path = plan.PathOf(folders[f]);
    TStringList names;
    ListFiles(path, "*.jpg", names, files);
    for (int i = 0; i < names.Count(); ++i) listings[f].Photos.push_back({names[i], {}, {}});
    std::sort(
        listings[f].Photos.begin(), listings[f].Photos.end(),
        [](const TPhoto& a, const TPhoto& b) { return CompareFileNames(a.Name, b.Name) < 0; });
    files.FindFiles(path + "*", faAnyFile,
                    [&](const TSearchRec& entry) { listings[f].Taken.insert(entry.Name); });
    total += listings[f].Photos.size();
  }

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
      const std::string dateName =
          ReadDateName(plan.PathOf(folders[f] + photo.Name), options.Dates, photo.Problem);
      if (!dateName.empty()) photo.Stem = dateName + suffix;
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
