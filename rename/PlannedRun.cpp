#include "rename/PlannedRun.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "platform/FileNames.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "rename/ParallelReads.h"
#include "rename/RenameRecord.h"

namespace {

// The names a folder's entries hold as its plan goes on: views of the names its members, its
// other entries and its steps keep.
using TNameSet = std::set<std::string_view, TFileNameLess>;
// The extensions of a run in lower case, each held once for all the files that have it.
using TExtensions = std::set<std::string>;

// Sub-folders nest a few levels deep in real trees; a bind mount of a folder into itself would
// nest without end.
constexpr int MaxFolderDepth = 64;
// Files of one stem whose own dates lie further apart than this were taken by two cameras that
// both count IMG_1234, not by one: they are no companions.
constexpr int64_t CompanionSeconds = 10;

const std::string& Nothing() {
  static const std::string none;
  return none;
}

// What a member's reading said beside its date. Most files say none of it, and a run holds
// every member until its plan is made: it is kept apart, only for the files that say some.
struct TMemberWords {
  std::string Note;
  std::string Problem;      // why it has no date
  std::string NameProblem;  // why its name cannot be kept in a record
  std::string Make, Model;  // kept only for a run that names or shifts by them
};

// One file of a folder's plan: its name, then what reading it gave.
struct TMember {
  std::string Name;
  const std::string* Extension = nullptr;  // the new name's: what follows the stem, in lower case
  const TFormat* Format = nullptr;
  bool Sidecar = false;
  bool Dated = false;
  // The chosen date, when dated, from its read until its group is named.
  std::unique_ptr<TMoment> Moment;

  const std::string& Note() const { return Words ? Words->Note : Nothing(); }
  const std::string& Problem() const { return Words ? Words->Problem : Nothing(); }
  const std::string& NameProblem() const { return Words ? Words->NameProblem : Nothing(); }
  const std::string& Make() const { return Words ? Words->Make : Nothing(); }
  const std::string& Model() const { return Words ? Words->Model : Nothing(); }
  TMemberWords& Say() {
    if (!Words) Words = std::make_unique<TMemberWords>();
    return *Words;
  }

 private:
  std::unique_ptr<TMemberWords> Words;
};

struct TGroupWords;

// Files of one stem, renamed together, all to the same new stem.
struct TGroup {
  std::vector<TMember> Members;  // in name order
  size_t Primary = 0;            // the member whose date names the group
  size_t Culprit = 0;            // the member the problem is of
  std::string NewStem;           // empty when the group has a problem
  // The sub-seconds of the date that names the group, once it is named: many cameras give
  // them, so they are kept here rather than apart.
  std::string SubSeconds;
  std::unique_ptr<TGroupWords> Words;

  const std::string& Problem() const;
  const std::string& Note() const;
  TGroupWords& Say();
  void AddNote(const std::string& note);
  // The date that names the group, until it is named: its primary's, moved as the options say.
  TMoment& Moment() { return *Members[Primary].Moment; }
};

// What few groups say or hold beside their members.
struct TGroupWords {
  std::string Problem;
  std::string Note;
  // Members whose own dates lie too far from the primary's, each a group of its own, until the
  // folder's groups take them.
  std::vector<TGroup> Split;
};

const std::string& TGroup::Problem() const { return Words ? Words->Problem : Nothing(); }
const std::string& TGroup::Note() const { return Words ? Words->Note : Nothing(); }
TGroupWords& TGroup::Say() {
  if (!Words) Words = std::make_unique<TGroupWords>();
  return *Words;
}

void AppendNote(std::string& notes, const std::string& note) {
  if (note.empty()) return;
  if (!notes.empty()) notes += "; ";
  notes += note;
}

void TGroup::AddNote(const std::string& note) {
  if (!note.empty()) AppendNote(Say().Note, note);
}

// Which member's date names a group: a RAW before a HEIF before a JPEG before the other
// stills, then a video.
int Rank(const TFormat& format) {
  if (format.Kind == TFileKind::Raw) return 0;
  if (format.Type == tbHeif) return 1;
  if (format.Type == tbJpeg) return 2;
  if (format.Kind == TFileKind::Photo) return 3;
  return 4;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The stem of a name: without its extension, and for a sidecar without the extension of the
// photo it belongs to as well ("IMG_1234.CR2.xmp" is IMG_1234's).
std::string_view StemOf(std::string_view name, bool sidecar) {
  std::string_view stem = name.substr(0, name.size() - ExtensionOf(name).size());
  if (sidecar) {
    const TFormat* inner = FormatOfName(stem);
    if (inner != nullptr && inner->Kind != TFileKind::Sidecar)
      stem.remove_suffix(ExtensionOf(stem).size());
  }
  return stem;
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

// A stem without the " (n)" a burst gave it.
std::string_view WithoutNumber(std::string_view stem) {
  if (stem.size() < 4 || stem.back() != ')') return stem;
  const size_t open = stem.rfind(" (");
  if (open == std::string_view::npos) return stem;
  const std::string_view digits = stem.substr(open + 2, stem.size() - open - 3);
  if (digits.empty() || digits[0] == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return stem;
  return stem.substr(0, open);
}

// The reason a planned new name cannot be handed to the file system, or empty.
std::string NewNameProblem(const std::string& folder, const std::string& newName,
                           const TPlanOptions& options) {
  if (newName.size() > MaxNewNameLength) return "the new name is too long";
  if (options.Recordable && !IsRecordablePath(folder + newName, options.Recursive))
    return "the new name cannot be kept in a record";
  return std::string();
}

// How far apart two moments are in seconds: as instants when both zones are known, else as
// their wall clocks read, as a camera and a phone beside it show the same local time.
int64_t SecondsApart(const TMoment& a, const TMoment& b) {
  int64_t apart = WallSeconds(a) - WallSeconds(b);
  if (a.ZoneMinutes && b.ZoneMinutes) apart -= (*a.ZoneMinutes - *b.ZoneMinutes) * SecondsPerMinute;
  return apart < 0 ? -apart : apart;
}

// The read and choose stages for one file.
void ReadMember(const std::string& path, const TPlanOptions& options, TMember& member) {
  TReadOptions read;
  read.Dates = options.Dates;
  read.VideoTime = options.VideoTime;
  const TPhotoDates dates = ReadPhotoDates(path, read);
  if (options.Name || !options.ModelShifts.empty()) {
    member.Say().Make = dates.Make;
    member.Say().Model = dates.Model;
  }
  if (!dates.Problem.empty()) {
    member.Say().Problem = dates.Problem;
    return;
  }
  const bool calendarOnly = options.Name || options.Shift || !options.ModelShifts.empty();
  std::string note, problem;
  auto moment = std::make_unique<TMoment>();
  member.Dated = ChooseDate(dates, options.Dates, calendarOnly, *moment, note, problem);
  if (member.Dated) member.Moment = std::move(moment);
  if (!note.empty()) member.Say().Note = std::move(note);
  if (!problem.empty()) member.Say().Problem = std::move(problem);
}

// The group's date moved as the options say: shifted (by its camera's shift when it has one),
// then told in the target zone. False, with the problem set, when it cannot be.
bool MoveMoment(TGroup& group, const TPlanOptions& options) {
  const TMember& primary = group.Members[group.Primary];
  std::string_view model = primary.Model();
  while (!model.empty() && (model.back() == ' ' || model.back() == '\0')) model.remove_suffix(1);
  const TShift* shift = options.Shift ? &*options.Shift : nullptr;
  for (const auto& [name, modelShift] : options.ModelShifts) {
    if (name == model) shift = &modelShift;
  }
  if (shift != nullptr && !ApplyShift(group.Moment(), *shift)) {
    group.Say().Problem = "not a valid date";
    return false;
  }
  if (!options.ToZone) return true;
  switch (ConvertToZone(group.Moment(), *options.ToZone)) {
    case TZoneOutcome::Converted:
      return true;
    case TZoneOutcome::ZoneUnknown:
    case TZoneOutcome::NotValid:
      group.AddNote("zone unknown, kept as written");
      return true;
    default:
      group.Say().Problem = "the date cannot be told in that zone";
      return false;
  }
}

// The name stage: the group's new stem from its moment, by the pattern or as written.
void NameGroup(TGroup& group, const TPlanOptions& options) {
  const TMember& primary = group.Members[group.Primary];
  if (!options.Name) {
    group.NewStem = DefaultStem(group.Moment());
    if (!options.TextToAdd.empty()) group.NewStem += " " + options.TextToAdd;
    // Room for the extension: the stem becomes the last file's new name.
    group.NewStem.reserve(group.NewStem.size() + group.Members.back().Extension->size());
    return;
  }
  TNameFields fields;
  fields.Text = options.TextToAdd;
  fields.OldStem = std::string(WithoutNumber(StemOf(primary.Name, false)));
  fields.Make = FileNameFromText(primary.Make());
  fields.Model = FileNameFromText(primary.Model());
  fields.Extension = primary.Extension->substr(primary.Extension->empty() ? 0 : 1);
  TNameNotes notes;
  group.NewStem = MakeName(*options.Name, group.Moment(), fields, &notes);
  if (group.NewStem.empty()) group.Say().Problem = notes.Problem;
  if (notes.Replaced) group.AddNote("characters a name cannot hold became _");
}

// Resolves a group after its files were read: its date from the primary member, moved and
// named as the options say; members whose own dates lie too far from it are split off into
// groups of their own, kept in the group's Split.
void ResolveGroup(TGroup& group, const TPlanOptions& options) {
  // The primary: the best-ranked member with a date; without one, the best-ranked member.
  size_t best = group.Members.size();
  for (size_t i = 0; i < group.Members.size(); ++i) {
    const TMember& m = group.Members[i];
    if (m.Sidecar) continue;
    const auto better = [&](size_t other) {
      const TMember& o = group.Members[other];
      if (m.Dated != o.Dated) return m.Dated;
      return Rank(*m.Format) < Rank(*o.Format);
    };
    if (best == group.Members.size() || better(best)) best = i;
  }
  group.Primary = group.Culprit = best;
  if (!group.Members[best].Dated) {
    group.Say().Problem = group.Members[best].Problem();
    return;
  }
  // Copied: the members move as others are split off.
  const std::string primaryName = group.Members[best].Name;
  const TMoment primaryMoment = *group.Members[best].Moment;
  for (size_t i = 0; i < group.Members.size();) {
    TMember& m = group.Members[i];
    if (i == group.Primary || m.Sidecar || !m.Dated || !m.Moment->Valid || !primaryMoment.Valid) {
      ++i;
      continue;
    }
    const int64_t apart = SecondsApart(*m.Moment, primaryMoment);
    if (apart <= CompanionSeconds) {
      ++i;
      continue;
    }
    TGroup& alone = group.Say().Split.emplace_back();
    alone.Members.push_back(std::move(m));
    alone.AddNote("not a companion of " + primaryName + ": its date is " +
                  GroupedCount(static_cast<size_t>(apart)) + " s apart");
    group.Members.erase(group.Members.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < group.Primary) --group.Primary;
  }
  const TMember& named = group.Members[group.Primary];
  group.AddNote(named.Note());
  group.Culprit = group.Primary;
  for (size_t i = 0; i < group.Members.size(); ++i) {
    if (group.Members[i].NameProblem().empty()) continue;
    group.Say().Problem = group.Members[i].NameProblem();
    group.Culprit = i;
    return;
  }
  if (!MoveMoment(group, options)) return;
  NameGroup(group, options);
  if (!group.NewStem.empty() && !group.Moment().SubSeconds.empty())
    group.SubSeconds = group.Moment().SubSeconds;
}

// The read, choose, resolve and name stages of one group, on any thread: a file that cannot be
// read gets the reason as its problem. The dates are dropped once the group is named: what the
// plan stage needs of them is in its new stem and sub-seconds.
void ReadGroup(TGroup& group, const std::string& folderPath, const TPlanOptions& options) {
  for (TMember& m : group.Members) {
    if (m.Sidecar || !m.Problem().empty()) continue;
    try {
      ReadMember(folderPath + m.Name, options, m);
    } catch (const std::exception& e) {
      m.Dated = false;
      m.Say().Problem = CannotReadProblem(e.what());
    } catch (...) {
      m.Dated = false;
      m.Say().Problem = CannotReadProblem("");
    }
  }
  ResolveGroup(group, options);
  if (group.Words) {
    for (TGroup& alone : group.Words->Split) ResolveGroup(alone, options);
  }
  const auto forget = [](TGroup& g) {
    for (TMember& m : g.Members) m.Moment.reset();
  };
  forget(group);
  if (group.Words) std::for_each(group.Words->Split.begin(), group.Words->Split.end(), forget);
}

// The plan stage of one folder, whose entries are the groups' members and others. Groups are
// planned in name order, a burst of one stem whose every group has sub-seconds in the order
// they were taken; each step is simulated as it is planned, so a name is free only once its
// earlier file has moved. steps has room for every member: it does not move while the names
// taken view its new names.
void PlanFolder(const std::string& folder, std::vector<TGroup>& groups,
                const std::vector<std::string>& others, const TPlanOptions& options,
                std::vector<TPlanStep>& steps) {
  // A group's place among the folder's groups; a folder holds fewer files than this counts.
  using TIndex = uint32_t;
  if (groups.size() > std::numeric_limits<TIndex>::max())
    throw std::length_error("too many files in one folder");
  const bool numbered = options.SameSecond == TSameSecond::Number;
  TNameSet taken(others.begin(), others.end());
  for (const TGroup& group : groups) {
    for (const TMember& m : group.Members) taken.insert(m.Name);
  }
  // Groups that already hold a name of their stem keep its number.
  std::vector<unsigned> kept(numbered ? groups.size() : 0, 0);
  if (numbered) {
    for (size_t g = 0; g < groups.size(); ++g) {
      const TGroup& group = groups[g];
      if (group.NewStem.empty()) continue;
      const TMember& primary = group.Members[group.Primary];
      kept[g] = GroupNumber(primary.Name, group.NewStem, *primary.Extension);
    }
  }
  // The groups sorted by their new stems, name order kept within a stem: the groups of one stem
  // lie side by side there, a run of byStem. runOf[g] is where g's run starts, runEnd (at that
  // start) where it ends. Indices, not a map of stems: a few bytes a group.
  std::vector<TIndex> byStem, runOf, runEnd;
  if (numbered) {
    byStem.resize(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) byStem[g] = static_cast<TIndex>(g);
    std::stable_sort(byStem.begin(), byStem.end(), [&](TIndex a, TIndex b) {
      return CompareFileNames(groups[a].NewStem, groups[b].NewStem) < 0;
    });
    runOf.assign(groups.size(), 0);
    runEnd.assign(byStem.size(), 0);
    for (size_t start = 0, end; start < byStem.size(); start = end) {
      for (end = start + 1; end < byStem.size() && SameFileName(groups[byStem[end]].NewStem,
                                                                groups[byStem[start]].NewStem);
           ++end) {
      }
      runEnd[start] = static_cast<TIndex>(end);
      for (size_t i = start; i < end; ++i) runOf[byStem[i]] = static_cast<TIndex>(start);
    }
  }
  // The order of planning: name order, but a burst whose every group has sub-seconds goes at
  // its first group's place, in the order its photos were taken.
  std::vector<TIndex> order;
  order.reserve(groups.size());
  {
    std::vector<bool> placed(groups.size(), false);
    for (size_t g = 0; g < groups.size(); ++g) {
      if (placed[g]) continue;
      // The groups of g's stem; none outside a numbered run or without a new stem.
      const bool inRun = numbered && !groups[g].NewStem.empty();
      const size_t start = inRun ? runOf[g] : 0, end = inRun ? runEnd[start] : 0;
      const auto runBegin = byStem.begin() + static_cast<std::ptrdiff_t>(start);
      const auto runFinish = byStem.begin() + static_cast<std::ptrdiff_t>(end);
      if (end - start < 2 || !std::all_of(runBegin, runFinish, [&](TIndex b) {
            return !groups[b].SubSeconds.empty();
          })) {
        order.push_back(static_cast<TIndex>(g));
        placed[g] = true;
        continue;
      }
      std::vector<TIndex> inOrder(runBegin, runFinish);
      std::stable_sort(inOrder.begin(), inOrder.end(), [&](TIndex a, TIndex b) {
        return CompareSubSeconds(groups[a].SubSeconds, groups[b].SubSeconds) < 0;
      });
      for (const TIndex b : inOrder) {
        order.push_back(b);
        placed[b] = true;
      }
    }
  }

  // The next number to try for each stem, by the start of its run.
  std::vector<unsigned> nextNumber(byStem.size(), 1);
  const auto freeFor = [&](const TGroup& group, unsigned number) {
    for (const TMember& m : group.Members) {
      const std::string name = NumberedName(group.NewStem, number, *m.Extension);
      if (taken.count(name) && !SameFileName(name, m.Name)) return false;
    }
    return true;
  };
  for (const TIndex g : order) {
    TGroup& group = groups[g];
    const size_t first = steps.size();
    std::string problem = group.Problem();
    size_t culprit = group.Culprit;
    unsigned number = 1;
    if (problem.empty() && numbered) {
      if (kept[g] != 0 && freeFor(group, kept[g])) {
        number = kept[g];
      } else {
        // Each number of a stem is tried at most once, so numbering stays linear in the
        // groups and the names they skip.
        unsigned& next = nextNumber[runOf[g]];
        while (!freeFor(group, next)) ++next;
        number = next++;
      }
    } else if (problem.empty()) {
      for (size_t i = 0; i < group.Members.size() && problem.empty(); ++i) {
        const std::string name = group.NewStem + *group.Members[i].Extension;
        if (taken.count(name) && !SameFileName(name, group.Members[i].Name)) {
          problem = "a file of the new name exists (" + name + ")";
          culprit = i;
        }
      }
    }
    for (size_t i = 0; i < group.Members.size(); ++i) {
      const TMember& m = group.Members[i];
      TPlanStep& step = steps.emplace_back();
      step.Folder = folder;
      step.OldName = m.Name;
      step.Group = g;
      // What the date is notes its file; a companion says whose date it takes.
      if (i == group.Primary)
        step.SetNote(group.Note());
      else if (!m.Sidecar)
        step.SetNote("companion of " + group.Members[group.Primary].Name);
      if (!problem.empty()) continue;
      if (number == 1 && i + 1 == group.Members.size()) {
        // The stem is the last file's new name: the group needs it no further.
        group.NewStem += *m.Extension;
        step.NewName = std::move(group.NewStem);
      } else {
        step.NewName = NumberedName(group.NewStem, number, *m.Extension);
      }
      const std::string nameProblem = NewNameProblem(folder, step.NewName, options);
      if (!nameProblem.empty() && problem.empty()) {
        problem = nameProblem;
        culprit = steps.size() - 1 - first;
      }
      step.Kind = SameFileName(m.Name, step.NewName) ? TStepKind::Unchanged : TStepKind::Rename;
    }
    if (!problem.empty()) {
      // One member that cannot be renamed leaves the whole group as it is.
      for (size_t i = first; i < steps.size(); ++i) {
        TPlanStep& step = steps[i];
        step.Kind = TStepKind::Problem;
        step.NewName = std::string();
        step.SetProblem(i - first == culprit ? problem
                                             : "its companion " + group.Members[culprit].Name +
                                                   " cannot be renamed: " + problem);
      }
      continue;
    }
    for (size_t i = first; i < steps.size(); ++i) {
      if (steps[i].Kind != TStepKind::Rename) continue;
      taken.erase(steps[i].OldName);
      taken.insert(steps[i].NewName);
    }
  }
}

// What a plan says of a folder that cannot be listed whole.
std::string ListingProblem(const std::string& path, const std::string& why) {
  return path + " cannot be listed: " + why;
}

// The run's folders, the given one first, then each sub-folder before the next one of its
// parent, in name order; relative paths ending in '/'. The protected folders left out go into
// skipped. False, with the reason in problem, when a folder cannot be listed.
bool ListFolders(const std::string& root, const std::string& relative, int depth,
                 std::vector<std::string>& folders, std::vector<std::string>& skipped,
                 std::string& problem) {
  folders.push_back(relative);
  if (depth >= MaxFolderDepth) return true;
  const std::string path = root + NativeSeparators(relative);
  std::vector<std::string> names, left;
  std::string why;
  const bool listed = ListSubFolders(
      path,
      [&](const std::string& name, TSubFolder kind) {
        (kind == TSubFolder::Plain ? names : left).push_back(name);
      },
      &why);
  if (!listed) {
    problem = ListingProblem(path, why);
    return false;
  }
  std::sort(names.begin(), names.end(), TFileNameLess());
  std::sort(left.begin(), left.end(), TFileNameLess());
  for (const std::string& name : left) skipped.push_back(relative + name + "/");
  for (const std::string& name : names) {
    if (!ListFolders(root, relative + name + "/", depth + 1, folders, skipped, problem))
      return false;
  }
  return true;
}

// The list stage of one folder: its files of the kinds taken and their sidecars, in groups of
// one stem (or each on its own), in name order; the names of its other entries into others, and
// the files of other kinds counted.
std::vector<TGroup> ListGroups(const std::string& path, const TPlanOptions& options,
                               TFileServices& files, TExtensions& extensions,
                               std::vector<std::string>& others,
                               std::map<std::string, size_t>& notTaken, std::string& problem) {
  // The entries taken, small until they are grouped: the listing of a large folder holds only
  // their names.
  struct TListed {
    std::string Name;
    const TFormat* Format;
    bool Sidecar;
  };
  std::vector<TListed> listedFiles;
  std::string why;
  const bool listed = files.FindFiles(
      path + "*", faAnyFile,
      [&](const TSearchRec& entry) {
        const TFormat* format =
            (entry.Attr & faDirectory) != 0 ? nullptr : FormatOfName(entry.Name);
        const bool sidecar = format != nullptr && format->Kind == TFileKind::Sidecar;
        if (format != nullptr && !sidecar && (format->Type & options.Types) == 0)
          ++notTaken[LowerCase(ExtensionOf(entry.Name))];
        else if (format != nullptr && (!sidecar || options.Companions))
          return listedFiles.push_back({entry.Name, format, sidecar});
        others.push_back(entry.Name);
      },
      &why);
  if (!listed) {
    problem = ListingProblem(path, why);
    return {};
  }
  std::sort(listedFiles.begin(), listedFiles.end(), [](const TListed& a, const TListed& b) {
    return CompareFileNames(a.Name, b.Name) < 0;
  });
  const auto member = [&extensions](TListed& entry) {
    TMember m;
    m.Extension =
        &*extensions
              .insert(LowerCase(
                  std::string_view(entry.Name).substr(StemOf(entry.Name, entry.Sidecar).size())))
              .first;
    m.Name = std::move(entry.Name);
    m.Format = entry.Format;
    m.Sidecar = entry.Sidecar;
    return m;
  };

  std::vector<TGroup> groups;
  groups.reserve(listedFiles.size());  // at most a group a file
  if (!options.Companions) {
    for (TListed& entry : listedFiles) groups.emplace_back().Members.push_back(member(entry));
    return groups;
  }
  std::map<std::string, size_t, TFileNameLess> byStem;
  for (TListed& entry : listedFiles) {
    TMember m = member(entry);
    const auto [it, fresh] = byStem.try_emplace(std::string(StemOf(m.Name, m.Sidecar)), 0);
    if (fresh) {
      it->second = groups.size();
      groups.emplace_back();
    }
    TGroup& group = groups[it->second];
    // Two files whose extensions differ only in letter case (a POSIX folder may hold IMG.JPG and
    // IMG.jpg) would get one new name: the second is planned on its own.
    const bool twin = std::any_of(group.Members.begin(), group.Members.end(),
                                  [&](const TMember& o) { return *o.Extension == *m.Extension; });
    if (twin)
      groups.emplace_back().Members.push_back(std::move(m));
    else
      group.Members.push_back(std::move(m));
  }
  for (TGroup& group : groups) {
    // A sidecar named after its file's extension too ("IMG_1234.CR2.xmp") follows only that file.
    std::erase_if(group.Members, [&](const TMember& m) {
      if (!m.Sidecar) return false;
      const std::string& extension = *m.Extension;
      const std::string_view inner =
          std::string_view(extension).substr(0, extension.size() - ExtensionOf(extension).size());
      const bool alone =
          !inner.empty() &&
          std::none_of(group.Members.begin(), group.Members.end(),
                       [&](const TMember& o) { return !o.Sidecar && *o.Extension == inner; });
      if (alone) others.push_back(m.Name);  // still an entry of the folder
      return alone;
    });
  }
  // Sidecars are renamed with a file, never on their own.
  std::erase_if(groups, [&others](const TGroup& group) {
    const bool sidecars = std::all_of(group.Members.begin(), group.Members.end(),
                                      [](const TMember& m) { return m.Sidecar; });
    if (sidecars) {
      for (const TMember& m : group.Members) others.push_back(m.Name);
    }
    return sidecars;
  });
  return groups;
}

}  // namespace

size_t TPlan::Count(TStepKind kind) const {
  return static_cast<size_t>(std::count_if(Steps.begin(), Steps.end(),
                                           [kind](const TPlanStep& s) { return s.Kind == kind; }));
}

std::string TPlan::PathOf(const std::string& relative) const {
  return Root + NativeSeparators(relative);
}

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
  if (!plan.Root.empty() && !EndsWithSeparator(plan.Root)) plan.Root += PathDelim;

  std::vector<std::string>& folders = plan.Folders;
  if (options.Recursive) {
    if (!ListFolders(plan.Root, "", 0, folders, plan.Skipped, plan.ListingProblem)) return plan;
  } else {
    folders.push_back("");
  }

  // The list stage.
  struct TFolderListing {
    std::vector<TGroup> Groups;
    std::vector<std::string> Others;  // the names of the entries that are no members
  };
  std::vector<TFolderListing> listings(folders.size());
  TExtensions extensions;
  std::map<std::string, size_t> notTaken;
  for (size_t f = 0; f < folders.size(); ++f) {
    TFolderListing& listing = listings[f];
    listing.Groups = ListGroups(plan.PathOf(folders[f]), options, files, extensions, listing.Others,
                                notTaken, plan.ListingProblem);
    if (!plan.ListingProblem.empty()) return plan;
  }
  for (const auto& [extension, count] : notTaken) plan.NotTaken.emplace_back(extension, count);
  std::stable_sort(plan.NotTaken.begin(), plan.NotTaken.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });

  // The read, choose, resolve and name stages, a group of every folder at a time on the pool's
  // threads: each fills its own group, and what the run tells comes in the groups' order,
  // whatever the number of threads. Progress counts the files read, sidecars aside.
  struct TRead {
    TGroup* Group;
    size_t Folder;
    size_t Files;
  };
  std::vector<TRead> reads;
  size_t total = 0, stepCount = 0;
  for (size_t f = 0; f < folders.size(); ++f) {
    for (TGroup& group : listings[f].Groups) {
      size_t files = 0;
      for (TMember& m : group.Members) {
        if (options.Recordable && !IsRecordablePath(folders[f] + m.Name, options.Recursive))
          m.Say().NameProblem = m.Say().Problem = "the name cannot be kept in a record";
        files += m.Sidecar ? 0 : 1;
      }
      reads.push_back({&group, f, files});
      total += files;
      stepCount += group.Members.size();
    }
  }
  std::vector<std::string> folderPaths;
  for (const std::string& relative : folders) folderPaths.push_back(plan.PathOf(relative));
  size_t filesDone = 0;
  RunItems(
      reads.size(), options.Threads,
      [&](size_t i) { ReadGroup(*reads[i].Group, folderPaths[reads[i].Folder], options); },
      [&](size_t i, std::exception_ptr error) {
        // Only what no read raises reaches here (out of memory as a group is named): the whole
        // group stays as it is.
        std::string why;
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          why = e.what();
        } catch (...) {
        }
        TGroup& group = *reads[i].Group;
        group.NewStem.clear();
        group.Say().Problem = CannotReadProblem(why);
        for (TGroup& alone : group.Say().Split) {
          alone.NewStem.clear();
          alone.Say().Problem = CannotReadProblem(why);
        }
      },
      [&](size_t done) {
        if (done > 0) filesDone += reads[done - 1].Files;
        if (progress) progress(filesDone, total);
      });

  reads = std::vector<TRead>();
  // Room for every file's step at once: the plan stage's names view the steps' new names.
  plan.Steps.reserve(stepCount);

  // The plan stage, folder by folder.
  size_t groupsBefore = 0;
  for (size_t f = 0; f < folders.size(); ++f) {
    std::vector<TGroup>& groups = listings[f].Groups;
    // Members of a group that are no companions became groups of their own: they are placed in
    // name order among the others.
    std::vector<TGroup> split;
    for (TGroup& group : groups) {
      if (!group.Words) continue;
      for (TGroup& alone : group.Words->Split) split.push_back(std::move(alone));
      group.Words->Split = std::vector<TGroup>();
    }
    // The listing made the groups in name order; only groups split off need placing.
    if (!split.empty()) {
      groups.reserve(groups.size() + split.size());
      for (TGroup& alone : split) groups.push_back(std::move(alone));
      std::stable_sort(groups.begin(), groups.end(), [](const TGroup& a, const TGroup& b) {
        return CompareFileNames(a.Members.front().Name, b.Members.front().Name) < 0;
      });
    }
    const size_t first = plan.Steps.size();
    PlanFolder(folders[f], groups, listings[f].Others, options, plan.Steps);
    for (size_t i = first; i < plan.Steps.size(); ++i) plan.Steps[i].Group += groupsBefore;
    groupsBefore += groups.size();
    listings[f] = TFolderListing();  // planned: its steps hold what is left of it
  }
  return plan;
}

TRunResult RunPlan(const TPlan& plan, TProblemPolicy policy, TFileServices& files,
                   TRunObserver& observer, const TStopAsked& stopAsked) {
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
        result.StopReason = step.Problem();
        break;
      }
    }
    return finish();
  }
  const auto takeBack = [&](std::vector<const TPlanStep*>& renamed, size_t keep) {
    while (renamed.size() > keep) {
      const TPlanStep& step = *renamed.back();
      renamed.pop_back();
      std::string reason;
      const bool back = files.RenameFile(plan.PathOf(step.NewRelative()),
                                         plan.PathOf(step.OldRelative()), &reason);
      if (back) --result.Renamed;
      observer.TakenBack(step, back, reason);
    }
  };
  std::vector<const TPlanStep*> renamed;
  size_t groupStart = 0;  // where the renames of the group in hand begin in renamed
  for (size_t i = 0; i < total; ++i) {
    const TPlanStep& step = plan.Steps[i];
    if (i == 0 || step.Group != plan.Steps[i - 1].Group) {
      if (stopAsked && stopAsked()) {
        result.InterruptedBefore = &step;
        break;
      }
      groupStart = renamed.size();
    }
    observer.Progress(i, total);
    if (step.Kind == TStepKind::Unchanged) continue;
    std::string why = step.Problem();
    if (step.Kind == TStepKind::Rename) {
      if (files.RenameFile(plan.PathOf(step.OldRelative()), plan.PathOf(step.NewRelative()),
                           &why)) {
        ++result.Renamed;
        renamed.push_back(&step);
        observer.Renamed(step);
        continue;
      }
      observer.RenameFailed(step, why);
      // A group is renamed whole or not at all.
      if (policy != TProblemPolicy::AllOrNothing) takeBack(renamed, groupStart);
    }
    if (policy == TProblemPolicy::KeepGoing) {
      // The rest of the group stays as it is.
      while (i + 1 < total && plan.Steps[i + 1].Group == step.Group) ++i;
      continue;
    }
    result.StoppedAt = &step;
    result.StopReason = why;
    if (policy == TProblemPolicy::AllOrNothing) {
      result.RolledBack = true;
      takeBack(renamed, 0);
    }
    break;
  }
  observer.Progress(total, total);
  return finish();
}
