// zorvane-cli run as a user runs it: its output, its exit status, and the files it leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>

#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace {

struct TResult {
  int Status;
  std::string Output;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Standard error goes where errRedirect says, with standard output by default.
TResult RunCli(const std::string& arguments, const std::string& input = "",
               const std::string& errRedirect = "2>&1") {
  const std::string command = "printf '%s' " + Quote(input) + " | " + Quote(ZORVANE_CLI) + " " +
                              arguments + " " + errRedirect;
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

struct TSplitResult {
  int Status;
  std::string Out, Err;
};

// Runs the tool with standard output and standard error apart.
TSplitResult RunCliSplit(const std::string& arguments, const std::string& input = "") {
  TTempDir scratch;
  const std::string errFile = scratch.Path() + "stderr";
  const TResult r = RunCli(arguments, input, "2>" + Quote(errFile));
  std::ifstream in(errFile, std::ios::binary);
  return {r.Status, r.Output, std::string(std::istreambuf_iterator<char>(in), {})};
}

TEST(Cli, TagsPrintsTheOutcomeAndEveryLine) {
  TTempDir dir;
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  b.AddEntry(ifd0, 0x010F, ttAscii, 6, b.Ascii("Canon"));
  b.AddEntry(ifd0, 0x0132, ttAscii, 20, b.Ascii("2005:06:12 14:33:01"));
  const std::string good = dir.Write("good.jpg", b.Jpeg());
  const std::string none = dir.Write("none.jpg", TBytes{0xFF, 0xD8, 0xFF, 0xD9});
  const std::string cut = dir.Write("cut.jpg", TBytes{0xFF, 0xD8});
  const TResult one = RunCli("tags " + Quote(good));
  EXPECT_EQ(one.Status, 0);
  EXPECT_EQ(one.Output, "# " + good + ": true\nMake=Canon\nDateTime=2005:06:12 14:33:01\n");
  const TResult all = RunCli("tags " + Quote(good) + " " + Quote(none) + " " + Quote(cut));
  EXPECT_EQ(all.Status, 1);
  EXPECT_NE(all.Output.find("# " + none + ": false\n# " + cut + ": error: Out of bounds\n"),
            std::string::npos);
}

TEST(Cli, RenameRecordsEachRenameAndTheCount) {
  TTempDir dir;
  dir.Write("a.jpg", CameraJpeg("2005:06:12 14:33:01"));
  const TResult r = RunCli("rename --yes " + Quote(dir.Path()) + " Trip");
  EXPECT_EQ(r.Status, 0);
  EXPECT_NE(r.Output.find("a.jpg -> 2005-06-12 14-33-01 Trip.jpg\n1 files renamed.\n"),
            std::string::npos)
      << r.Output;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"2005-06-12 14-33-01 Trip.jpg"});
}

TEST(Cli, DryRunShowsTheSameRunAndLeavesEveryFile) {
  TTempDir dir;
  dir.Write("a.jpg", CameraJpeg("2005:06:12 14:33:01"));
  dir.Write("b.jpg", CameraJpeg("2005:06:12 14:33:01"));  // the same second: the real run stops
  const TResult r = RunCli("rename --yes --dry-run " + Quote(dir.Path()));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Output.find("Error. Rename failed.\n1 files renamed.\n"), std::string::npos)
      << r.Output;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST(Cli, DryRunAsksNothingInAPipe) {
  for (const char* options : {"--dry-run", "--dry-run --same-second number"}) {
    SCOPED_TRACE(options);
    TTempDir dir;
    dir.Write("a.jpg", CameraJpeg("2005:06:12 14:33:01"));
    const TResult r = RunCli(std::string("rename ") + options + " " + Quote(dir.Path()));
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_EQ(r.Output.find("[y/N]"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("a.jpg -> 2005-06-12 14-33-01.jpg\n"), std::string::npos) << r.Output;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.jpg"});
  }
}

TEST(Cli, PlannedRunTellsRenamesProblemsAndTheSummary) {
  TTempDir dir;
  dir.Write("a.jpg", MarkedJpeg("2005:06:12 14:33:01", "", "a"));
  dir.Write("b.jpg", MarkedJpeg("2005:06:12 14:33:01", "", "b"));
  dir.Write("c.jpg", TBytes{0xFF, 0xD8, 0xFF, 0xD9});
  const std::string folder = Quote(dir.Path());
  const struct {
    const char* Options;
    int Status;
    const char* Out;  // the end of standard output
    const char* Err;  // a line of standard error
  } rows[] = {
      {"--keep-going --same-second number", 1,
       "a.jpg -> 2005-06-12 14-33-01.jpg\nb.jpg -> 2005-06-12 14-33-01 (2).jpg\n"
       "2 renamed, 0 unchanged, 1 left\n",
       "c.jpg: the EXIF data cannot be read\n"},
      {"--all-or-nothing --same-second number", 1, "0 renamed, 0 unchanged, 3 left\n",
       "c.jpg: the EXIF data cannot be read\n"},
      {"--same-second stop", 1,
       "a.jpg -> 2005-06-12 14-33-01.jpg\n1 renamed, 0 unchanged, 2 left\n",
       "Stopped at b.jpg: a file of the new name exists (2005-06-12 14-33-01.jpg)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Options);
    TTempDir copy;
    for (const std::string& name : dir.Names()) copy.Write(name, dir.Read(name));
    const TSplitResult r =
        RunCliSplit(std::string("rename --yes ") + row.Options + " " + Quote(copy.Path()));
    EXPECT_EQ(r.Status, row.Status);
    const std::string out(row.Out);
    EXPECT_TRUE(r.Out.size() >= out.size() && r.Out.substr(r.Out.size() - out.size()) == out)
        << r.Out;
    EXPECT_NE(r.Err.find(row.Err), std::string::npos) << r.Err;
  }
  // Declined, nothing is renamed.
  EXPECT_EQ(RunCli("rename --keep-going " + folder, "n\n").Status, 1);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST(Cli, UndoTakesARecordedRunBack) {
  TTempDir dir, elsewhere;
  dir.Write("a.jpg", MarkedJpeg("2005:06:12 14:33:01", "", "a"));
  dir.Write("b.jpg", MarkedJpeg("2005:06:12 14:33:01", "", "b"));
  const std::string record = elsewhere.Path() + "run.record";
  EXPECT_EQ(RunCli("rename --yes --same-second number --record " + Quote(record) + " " +
                   Quote(dir.Path()) + " Trip")
                .Status,
            0);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"2005-06-12 14-33-01 Trip (2).jpg",
                                                   "2005-06-12 14-33-01 Trip.jpg"}));
  const TSplitResult dry = RunCliSplit("undo --dry-run " + Quote(record));
  EXPECT_EQ(dry.Status, 0);
  EXPECT_EQ(dry.Out.find("[y/N]"), std::string::npos);
  EXPECT_EQ(RunCli("undo " + Quote(record), "n\n").Status, 1);
  const TSplitResult undo = RunCliSplit("undo --yes " + Quote(record));
  EXPECT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_NE(undo.Out.find("2005-06-12 14-33-01 Trip (2).jpg -> b.jpg\n"), std::string::npos);
  EXPECT_NE(undo.Out.find("2 taken back, 0 not done, 0 conflicts\n"), std::string::npos);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  // A record is never replaced.
  EXPECT_EQ(RunCli("rename --yes --record " + Quote(record) + " " + Quote(dir.Path())).Status, 1);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

// A run with --record killed at many points: undo brings every photo back under its first name
// with its bytes, whatever the moment of the kill.
TEST(CliCrash, UndoAfterAKillAnywhereBringsEveryPhotoBack) {
  constexpr int Photos = 300;
  constexpr int Kills = 60;
  std::map<std::string, TBytes> photos;
  for (int i = 0; i < Photos; ++i) {
    char name[32], date[32];
    std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
    std::snprintf(date, sizeof date, "2005:06:12 14:%02d:%02d", i / 180, i / 3 % 60);
    photos[name] = MarkedJpeg(date, "", name);  // three photos in each second
  }
  int midRun = 0;  // kills that fell between the first rename and the last
  // The run writes its record just before its first rename. A kill is timed from the start or,
  // to fall among the renames whatever the machine's load, from the moment the record appears.
  struct TPhases {
    int64_t ToRecord = 0;  // microseconds from the start until the record is there
    int64_t Renames = 0;   // from then until the run ended
  };
  using TClock = std::chrono::steady_clock;
  const auto since = [](TClock::time_point from) {
    return std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - from).count();
  };
  const auto runOnce = [&](bool fromRecord, int64_t killAfter, int& lost, int& changed) {
    TTempDir dir, elsewhere;
    for (const auto& [name, bytes] : photos) dir.Write(name, bytes);
    const std::string record = elsewhere.Path() + "run.record";
    const auto start = TClock::now();
    const pid_t child = fork();
    if (child == 0) {
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execl(ZORVANE_CLI, ZORVANE_CLI, "rename", "--yes", "--same-second", "number", "--record",
            record.c_str(), dir.Path().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    TPhases phases;
    int status = 0;
    bool ended = false;
    if (fromRecord || killAfter < 0) {
      while (!EntryExists(record) && !(ended = waitpid(child, &status, WNOHANG) == child))
        usleep(100);
      phases.ToRecord = since(start);
    }
    const auto renamesFrom = TClock::now();
    if (killAfter >= 0 && !ended) {
      usleep(static_cast<useconds_t>(killAfter));
      kill(child, SIGKILL);
    }
    if (!ended) waitpid(child, &status, 0);
    phases.Renames = since(renamesFrom);
    size_t stillOld = 0;
    for (const auto& entry : photos) stillOld += EntryExists(dir.Path() + entry.first);
    if (stillOld > 0 && stillOld < photos.size()) ++midRun;
    if (EntryExists(record)) {
      const int undo = RunCli("undo --yes " + Quote(record)).Status;
      EXPECT_TRUE(undo == 0 || undo == 1) << undo;
    }
    for (const auto& [name, bytes] : photos) {
      if (!EntryExists(dir.Path() + name))
        ++lost;
      else if (dir.Read(name) != bytes)
        ++changed;
    }
    EXPECT_EQ(dir.Names().size(), photos.size());
    return phases;
  };
  // One whole run tells how long each phase lasts. A third of the kills fall all over the run,
  // the others all over its renames.
  int lost = 0, changed = 0;
  const TPhases whole = runOnce(false, -1, lost, changed);
  for (int k = 0; k < Kills; ++k) {
    if (k % 3 == 0)
      runOnce(false, (whole.ToRecord + whole.Renames) * k / Kills, lost, changed);
    else
      runOnce(true, whole.Renames * k / Kills, lost, changed);
  }
  std::printf(
      "a whole run: %lld us to the record, %lld us of renames; %d of %d kills fell among "
      "the renames\n",
      static_cast<long long>(whole.ToRecord), static_cast<long long>(whole.Renames), midRun, Kills);
  EXPECT_GT(midRun, 0);
  EXPECT_EQ(lost, 0) << "photos lost";
  EXPECT_EQ(changed, 0) << "photos replaced or changed";
}

// The planned run reads its dates on a pool of threads: one, two or eight of them give the
// same output, the same names and the same record over a folder of good, damaged and
// unreadable photos, companions and a burst.
TEST(Cli, ThePlannedRunIsTheSameOnAnyNumberOfThreads) {
  std::map<std::string, TBytes> files;
  for (int i = 0; i < 60; ++i) {
    char name[32], date[32];
    std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
    std::snprintf(date, sizeof date, "2005:06:12 14:33:%02d", i / 4);  // bursts of four
    if (i % 7 == 3)
      files[name] = TBytes{0xFF, 0xD8, 0xFF, 0xE1, 0x00};  // cut inside its first segment
    else if (i % 11 == 5)
      files[name] = BytesOf("not a photo at all");
    else
      files[name] = MarkedJpeg(date, i % 3 == 0 ? "2004:01:02 03:04:05" : "", name);
  }
  const auto tiff = [](const char* dateTime) {
    TExifBuilder b;
    b.AddEntry(b.AddDirectory(), 0x0132, ttAscii, 20, b.Ascii(dateTime));
    return b.Tiff();
  };
  files["IMG_0001.tif"] = tiff("2005:06:12 14:33:00");  // a companion of IMG_0001.jpg
  files["IMG_0001.xmp"] = BytesOf("<x:xmpmeta/>");
  files["other.tif"] = tiff("2008:05:30 15:56:01");

  const auto runWith = [&](unsigned threads) {
    TTempDir dir, elsewhere;
    for (const auto& [name, bytes] : files) dir.Write(name, bytes);
    const std::string options = "--types all --date taken,modified --same-second number " +
                                std::string("--keep-going --threads ") + std::to_string(threads) +
                                " " + Quote(dir.Path()) + " Trip";
    const TSplitResult dry = RunCliSplit("rename --dry-run " + options);
    const std::string record = elsewhere.Path() + "run.record";
    const TSplitResult run = RunCliSplit("rename --yes --record " + Quote(record) + " " + options);
    std::ifstream in(record, std::ios::binary);
    std::string names;
    for (const std::string& name : dir.Names()) names += name + "\n";
    std::vector<std::string> said{dry.Out,
                                  dry.Err,
                                  run.Out,
                                  run.Err,
                                  std::to_string(run.Status),
                                  std::string(std::istreambuf_iterator<char>(in), {}),
                                  names};
    for (std::string& text : said) {  // the folder differs from run to run
      for (size_t at; (at = text.find(dir.Path())) != std::string::npos;)
        text.replace(at, dir.Path().size(), "FOLDER/");
    }
    return said;
  };
  const std::vector<std::string> one = runWith(1);
  EXPECT_NE(
      one[0].find("IMG_0001.tif -> 2005-06-12 14-33-00 Trip.tif (companion of IMG_0001.jpg)\n"),
      std::string::npos)
      << one[0];
  EXPECT_NE(one[1].find("IMG_0003.jpg: "), std::string::npos) << one[1];
  EXPECT_NE(one[3].find("IMG_0005.jpg: "), std::string::npos) << one[3];
  EXPECT_EQ(one[4], "1");
  for (const unsigned threads : {2u, 8u}) EXPECT_EQ(runWith(threads), one) << threads;
}

TEST(Cli, VersionAndHelp) {
  const TResult version = RunCli("--version");
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Output, std::string("zorvane-cli ") + ZORVANE_VERSION + "\n");
  const TResult help = RunCli("--help");
  EXPECT_EQ(help.Status, 0);
  for (const char* option :
       {"--yes", "--dry-run", "--date", "--same-second", "--keep-going", "--all-or-nothing",
        "--record", "--recursive", "--types", "--no-companions", "--video-time", "--shift",
        "--shift-model", "--to-zone", "--name", "--version", "--help"}) {
    SCOPED_TRACE(option);
    // Each option is explained and shown in an example.
    EXPECT_NE(help.Output.find(std::string("\n  ") + option), std::string::npos);
    const bool ofTheProgram = std::string(option) == "--version" || std::string(option) == "--help";
    EXPECT_NE(
        help.Output.find(std::string("zorvane-cli ") + (ofTheProgram ? "" : "rename ") + option),
        std::string::npos);
  }
  EXPECT_EQ(RunCli("help rename").Status, 0);
  EXPECT_EQ(RunCli("help frobnicate").Status, 2);
}

TEST(Cli, UsageErrorsNameTheOption) {
  const struct {
    const char* Args;
    const char* Named;
  } rows[] = {
      {"rename --date yesterday x", "--date yesterday"},
      {"rename --same-second maybe x", "--same-second maybe"},
      {"rename --keep-going --all-or-nothing x", "--keep-going and --all-or-nothing"},
      {"rename --record r.JPG x", "--record r.JPG"},
      {"rename x --record", "--record needs a FILE"},
      {"rename --recursive", "rename needs a FOLDER"},
      {"undo", "undo needs a RECORD"},
      {"undo --fast r", "unknown option --fast"},
      {"rename --types pictures x", "--types pictures"},
      {"rename --video-time noon x", "--video-time noon"},
      {"rename --shift +1:x x", "--shift +1:x"},
      {"rename --shift-model +1:00 x", "--shift-model +1:00"},
      {"rename --to-zone mars x", "--to-zone mars"},
      // A pattern that can give no plain file name is refused before anything is read: the
      // folder does not even exist.
      {"rename --name %Y/%m /no/such/folder", "--name %Y/%m"},
      {"rename --name '%Y {nope}' /no/such/folder", "--name %Y {nope}"},
      {"rename --name \"$(printf '%0300d' 0)\" /no/such/folder", "--name 000"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Args);
    const TResult r = RunCli(row.Args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Output.find(row.Named), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("usage: zorvane-cli"), std::string::npos);
  }
}

TEST(Cli, ACameraRollIsTakenByKindAndTheRestCounted) {
  TTempDir dir;
  dir.Write("a.jpg", CameraJpeg("2005:06:12 14:33:01"));
  TExifBuilder b;
  b.AddEntry(b.AddDirectory(), 0x0132, ttAscii, 20, b.Ascii("2008:05:30 15:56:01"));
  dir.Write("b.tif", b.Tiff());
  dir.Write("c.TIF", b.Tiff());
  const TSplitResult jpegOnly =
      RunCliSplit("rename --dry-run --same-second number " + Quote(dir.Path()));
  EXPECT_EQ(jpegOnly.Status, 0);
  EXPECT_EQ(jpegOnly.Err, "Not taken: 2 files of other kinds (2 .tif); --types all takes them\n");
  const TSplitResult all =
      RunCliSplit("rename --dry-run --same-second number --types all " + Quote(dir.Path()));
  EXPECT_EQ(all.Status, 0) << all.Err;
  EXPECT_EQ(all.Out,
            "a.jpg -> 2005-06-12 14-33-01.jpg\nb.tif -> 2008-05-30 15-56-01.tif\n"
            "c.TIF -> 2008-05-30 15-56-01 (2).tif\nPlan: 3 to rename, 0 unchanged, 0 with a "
            "problem\n");
  const TResult tags = RunCli("tags " + Quote(dir.Path() + "b.tif"));
  EXPECT_EQ(tags.Output, "# " + dir.Path() + "b.tif: true\nDateTime=2008:05:30 15:56:01\n");
  const TResult none = RunCli("tags " + Quote(dir.Write("nothing.txt", BytesOf("words"))));
  EXPECT_NE(none.Output.find("error: not a photo or video"), std::string::npos) << none.Output;
}

TEST(Cli, ARecursiveRunTellsTheSystemFoldersItLeavesOut) {
  TTempDir dir;
  for (const char* folder : {"$RECYCLE.BIN", "trip"})
    std::filesystem::create_directory(FsPath(dir.Path() + folder));
  dir.Write("$RECYCLE.BIN/$RAB12CD.jpg", CameraJpeg("2005:06:12 14:33:01"));
  dir.Write("trip/a.jpg", CameraJpeg("2005:06:12 14:33:01"));
  const TSplitResult dry = RunCliSplit("rename --dry-run --recursive " + Quote(dir.Path()));
  EXPECT_EQ(dry.Status, 0) << dry.Err;
  EXPECT_EQ(dry.Err, "Skipped: $RECYCLE.BIN/ (a protected system folder)\n");
  EXPECT_EQ(dry.Out,
            "trip/a.jpg -> trip/2005-06-12 14-33-01.jpg\n"
            "Plan: 1 to rename, 0 unchanged, 0 with a problem\n");
}

TEST(Cli, ADateNotInUtf8KeepsItsBytesInTheNameAndTheRecord) {
  TTempDir dir;
  const std::string dateTime = "2005:06:12 14:33:01 \xE9t\xE9";  // not UTF-8
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  b.AddEntry(ifd0, 0x0132, ttAscii, static_cast<uint32_t>(dateTime.size() + 1), b.Ascii(dateTime));
  dir.Write("a.jpg", b.Jpeg());
  const TResult r = RunCli("rename --yes " + Quote(dir.Path()));
  const std::string renamed = "2005-06-12 14-33-01 \xE9t\xE9.jpg";
  EXPECT_EQ(r.Status, 0) << r.Output;
  EXPECT_NE(r.Output.find("a.jpg -> " + renamed + "\n"), std::string::npos) << r.Output;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{renamed});
}

TEST(Cli, OnlyAnExplicitYesConfirms) {
  const struct {
    const char* input;
    int status;
  } rows[] = {{"", 1}, {"n\n", 1}, {"yes please\n", 1}, {"y\n", 0}, {"YES\n", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    TTempDir dir;
    dir.Write("a.jpg", CameraJpeg("2005:06:12 14:33:01"));
    EXPECT_EQ(RunCli("rename " + Quote(dir.Path()), row.input).Status, row.status);
    EXPECT_EQ(dir.Names().front() == "a.jpg", row.status != 0);
  }
}

TEST(Cli, ReaderErrorIsShownAsTheErrorBoxWouldShowIt) {
  TTempDir dir;
  dir.Write("a.jpg", TBytes{0xFF, 0xD8});
  const TResult r = RunCli("rename --yes " + Quote(dir.Path()));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Output.find("\nOut of bounds.\n"), std::string::npos) << r.Output;
  EXPECT_EQ(r.Output.find("files renamed"), std::string::npos);
}

TEST(Cli, UsageErrorsExitWithTwo) {
  for (const char* args : {"", "tags", "rename", "rename a b c", "frobnicate", "rename --fast x"}) {
    SCOPED_TRACE(args);
    const TResult r = RunCli(args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Output.find("usage: zorvane-cli"), std::string::npos);
  }
  EXPECT_EQ(RunCli("--help").Status, 0);
}

}  // namespace
