// The question's wait and the stop signals on POSIX: a signal ends the wait for an answer
// whenever it comes, before the wait began as well as during it. Each case runs in a child
// process of its own, since the stop, once noted, stays for the rest of the process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/Console.h"
#include "platform/StopSignal.h"

namespace {

enum class TWhen { BeforeTheWait, DuringTheWait };

// The child's exit status: 0 when the read gave no answer, 1 when it gave one; killed by the
// alarm when the read waited on. Standard input is a pipe the parent keeps open and never
// writes to.
int ReadLineWithAStop(TWhen when) {
  int in[2];
  if (pipe(in) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    CatchStopSignals();
    alarm(10);
    if (when == TWhen::BeforeTheWait) raise(SIGINT);
    std::string line;
    _exit(ConsoleReadLine(line) ? 1 : 0);
  }
  close(in[0]);
  if (when == TWhen::DuringTheWait) {
    usleep(200 * 1000);
    kill(child, SIGTERM);
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(in[1]);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StopSignal, EndsTheWaitForAnAnswerWheneverItComes) {
  EXPECT_EQ(ReadLineWithAStop(TWhen::BeforeTheWait), 0);
  EXPECT_EQ(ReadLineWithAStop(TWhen::DuringTheWait), 0);
}

}  // namespace
