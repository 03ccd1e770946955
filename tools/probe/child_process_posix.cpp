/*
 * Runs the probe's work in a forked child on POSIX systems. run_child makes a pipe and forks; the
 * child writes facts to the pipe's write end through child_channel, and its standard output goes
 * to standard error. The parent polls the read end while checking the child with waitpid, kills it
 * with SIGKILL once the deadline passes, drains what is left, then describes how the child ended.
 * run_as_child sets up a child the same way, for a descriptor given as a decimal number.
 */
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "child_process.h"

namespace probe {

extern std::FILE *child_channel;

namespace {

[[noreturn]] void be_the_child(int channel,
                               const std::vector<std::string> &arguments) {
  child_channel = fdopen(channel, "w");
  // What plug-ins print stays out of the parent's standard output.
  dup2(STDERR_FILENO, STDOUT_FILENO);
  int status = child_main(arguments);
  std::fflush(nullptr);
  _exit(status);
}

} // namespace

ChildResult run_child(const std::vector<std::string> &arguments,
                      unsigned timeout_seconds) {
  ChildResult child;
  int ends[2];
  if (pipe(ends) != 0)
    return child;
  // Flushed before fork so that output still buffered is not written twice, once by each process.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    be_the_child(ends[1], arguments);
  }
  close(ends[1]);
  // A failed fork returns -1: started stays false, so the wait loop below never runs.
  child.started = pid > 0;

  // Reads the channel until the child ends. A channel closed early (EOF) is
  // no longer polled, so the loop then only waits.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  pollfd channel{ends[0], POLLIN, 0};
  auto read_ready = [&](int milliseconds) {
    char buffer[4096];
    if (poll(&channel, 1, milliseconds) <= 0)
      return false;
    // A read of 0 (EOF) or an error sets fd to -1, which poll ignores, so later calls only wait
    // out their timeout and return false.
    ssize_t n = read(ends[0], buffer, sizeof buffer);
    if (n <= 0)
      channel.fd = -1;
    else
      child.channel.append(buffer, n);
    return n > 0;
  };
  int status = 0;
  while (child.started && waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      child.timed_out = true;
      kill(pid, SIGKILL);
      // Reaps the killed child; timed_out is checked before the status below, so the signal is not
      // reported.
      waitpid(pid, &status, 0);
      break;
    }
    read_ready(10);
  }
  while (read_ready(0)) // what it told just before it ended
    ;
  close(ends[0]);

  if (child.timed_out) {
    child.how =
        "no answer within " + std::to_string(timeout_seconds) + " s; stopped";
  } else if (WIFSIGNALED(status)) {
    child.how = "signal " + std::to_string(WTERMSIG(status)) + " (" +
                strsignal(WTERMSIG(status)) + ")";
  } else {
    // exited is set only when a child really started; status is still 0 when none did.
    child.exited = child.started;
    child.how = "exit status " + std::to_string(WEXITSTATUS(status));
  }
  return child;
}

int run_as_child(const char *channel,
                 const std::vector<std::string> &arguments) {
  // be_the_child never returns, so no return statement follows.
  be_the_child(std::atoi(channel), arguments);
}

std::vector<std::string> program_arguments(int argc, char **argv) {
  return {argv + 1, argv + argc};
}

} // namespace probe
