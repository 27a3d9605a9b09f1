// zorvane-cli run as a user runs it: its output, its exit status, and the files it leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "tests/support/TempDir.h"

namespace {

struct TResult {
  int Status;
  std::string Output;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

TResult RunCli(const std::string& arguments, const std::string& input = "") {
  const std::string command =
      "printf '%s' " + Quote(input) + " | " + Quote(ZORVANE_CLI) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(Cli, TagsPrintsTheOutcomeAndEveryLine) {
  TTempDir dir;
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  b.AddEntry(ifd0, 0x010F, tASCII, 6, b.Ascii("Canon"));
  b.AddEntry(ifd0, 0x0132, tASCII, 20, b.Ascii("2005:06:12 14:33:01"));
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

TEST(Cli, ADateNotInUtf8KeepsItsBytesInTheNameAndTheRecord) {
  TTempDir dir;
  const std::string dateTime = "2005:06:12 14:33:01 \xE9t\xE9";  // not UTF-8
  TExifBuilder b;
  const int ifd0 = b.AddDirectory();
  b.AddEntry(ifd0, 0x0132, tASCII, static_cast<uint32_t>(dateTime.size() + 1), b.Ascii(dateTime));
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
