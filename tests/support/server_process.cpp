/*
 * Runs one server as a child process for a test. Start forks; the child redirects its output,
 * changes user and environment and then becomes the program, while the parent polls until the
 * caller's check passes, the child ends or the patience runs out. pid_ ties the methods together:
 * it is above zero only while a child is left to reap, and Ended and Stop set it back to -1.
 */
#include "support/server_process.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "support/child_process.h"
#include "support/environment.h"

namespace {

constexpr auto kStopPatience = std::chrono::seconds(10);

// Sends the child's standard output to `output` and its error to `log`;
// false if either cannot be opened.
bool RedirectOutput(const std::string& log, const std::string& output) {
  const int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // With no output file both streams share one descriptor, and so one file offset: neither
  // overwrites the other's text.
  const int out_fd =
      output.empty() ? log_fd
                     : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  return log_fd >= 0 && out_fd >= 0 && dup2(out_fd, STDOUT_FILENO) >= 0 &&
         dup2(log_fd, STDERR_FILENO) >= 0;
}

// In the child: becomes `user`, when running as root. False on failure.
bool BecomeUser(const std::string& user) {
  if (user.empty() || getuid() != 0) return true;
  const passwd* entry = getpwnam(user.c_str());
  // The groups go first and the user last, since after setuid the process may no longer change its
  // groups.
  return entry != nullptr && setgroups(0, nullptr) == 0 &&
         setgid(entry->pw_gid) == 0 && setuid(entry->pw_uid) == 0;
}

}  // namespace

bool ServerProcess::Start(const std::string& name, const ServerCommand& command,
                          const std::function<bool()>& ready) {
  Stop();
  name_ = name;
  log_ = command.log;
  how_ended_.clear();
  error_.clear();
  const pid_t parent = getpid();
  std::fflush(stdout);
  std::fflush(stderr);
  const int pid = fork();
  if (pid == 0) {
    // Failures here can only be told by the exit status: the log may be all
    // that failed.
    if (!RedirectOutput(command.log, command.output)) _exit(125);
    // Only now, so that the log is opened with the test's own rights and the user need not be able
    // to write it.
    if (!BecomeUser(command.user)) _exit(126);
    // After the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before the prctl call sends no signal, but the changed parent id shows
    // it.
    if (getppid() != parent) _exit(127);
    ApplyEnv(command.env);
    std::vector<char*> argv;
    for (const std::string& word : command.argv) {
      argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::perror("execvp");
    _exit(127);
  }
  if (pid < 0) {
    error_ = name + ": fork: " + std::strerror(errno);
    return false;
  }
  pid_ = pid;
  bool ended = false;
  // Ended is asked first, so ready is not called for a child that has gone. Either one ends the
  // wait with true, hence the look at ended before done.
  const bool done = WaitUntil(kPatience, [&] {
    ended = Ended();
    return ended || ready();
  });
  if (ended) {
    Fail("ended " + how_ended_ + " before it was ready");
    return false;
  }
  if (!done) {
    Fail("was not ready within the patience");
    return false;
  }
  return true;
}

void ServerProcess::Fail(const std::string& what) {
  error_ =
      name_ + " " + what + " (is it installed?); its log ends:\n" + LogTail();
  Stop();
}

bool ServerProcess::Ended() {
  if (pid_ <= 0) return true;
  int status = 0;
  const int done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_ || (done < 0 && errno != EINTR)) {
    // Once reaped, the pid may be reused, so it is forgotten at once and cannot be signalled
    // later.
    pid_ = -1;
    if (done > 0 && WIFEXITED(status)) {
      how_ended_ = "with status " + std::to_string(WEXITSTATUS(status));
    } else if (done > 0 && WIFSIGNALED(status)) {
      how_ended_ = "by signal " + std::to_string(WTERMSIG(status));
    }
    return true;
  }
  return false;
}

void ServerProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (!WaitUntil(kStopPatience, [&] { return Ended(); })) {
    // SIGKILL cannot be caught, so a blocking wait will do; an interrupted one is repeated.
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
}

bool ServerProcess::running() { return !Ended(); }

std::string ServerProcess::LogTail() const { return ReadFileEnd(log_); }
