/*
 * Runs one child program at a time, known by its pid and a non-blocking pipe from its standard
 * output. The waits poll Running, which drains the pipe into out_ before it looks at the process,
 * so a child that writes a lot is not stuck on a full pipe while a test waits for it. WaitForExit
 * and Kill both end in Collect, which reaps the child, reads the rest and resets pid_ and out_fd_
 * for another start.
 */
#include "support/viewer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

ViewerProcess::~ViewerProcess() {
  if (pid_ > 0) Kill();
}

bool ViewerProcess::Start(const SpyOptions& spy,
                          const std::vector<std::string>& env) {
  std::vector<std::string> all = SpyEnvironment(spy);
  all.insert(all.end(), env.begin(), env.end());
  log_ = std::make_unique<SpyLogFollower>(spy.log);
  return StartProgram(JULIA_BINARY, {}, all);
}

bool ViewerProcess::StartProgram(const std::string& program,
                                 const std::vector<std::string>& args,
                                 const std::vector<std::string>& env) {
  if (pid_ > 0) Kill();
  out_.clear();
  pid_ = ::StartProgram(program, args, env, &out_fd_);
  if (pid_ <= 0) return false;
  // A blocking read in Drain would wait for more output from a live child, and Running would hang
  // with it.
  fcntl(out_fd_, F_SETFL, fcntl(out_fd_, F_GETFL) | O_NONBLOCK);
  return true;
}

void ViewerProcess::Drain() {
  if (out_fd_ < 0) return;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(out_fd_, chunk, sizeof chunk);
    if (n > 0) {
      out_.append(chunk, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
}

bool ViewerProcess::Running() {
  Drain();
  return pid_ > 0 && StillRunning(pid_);
}

bool ViewerProcess::WaitWhileRunning(const std::function<bool()>& done) {
  // The wait also ends when the program does, so Running is asked again to tell that apart from
  // done() coming true.
  return WaitUntil(kPatience, [&] { return done() || !Running(); }) &&
         Running();
}

bool ViewerProcess::WaitForIdle() {
  return log_ != nullptr && WaitWhileRunning([&] {
           log_->Refresh();
           return log_->polls().size() >= kFirstIdlePoll;
         });
}

ChildResult ViewerProcess::WaitForExit() {
  if (!WaitUntil(kPatience, [&] { return !Running(); })) kill(pid_, SIGKILL);
  return Collect();
}

ChildResult ViewerProcess::Kill() {
  // kill with pid -1 would signal every process this one may signal, hence the test.
  if (pid_ > 0) kill(pid_, SIGKILL);
  return Collect();
}

// Everything the program wrote is in the pipe once it has ended, so what is
// there is read without waiting for the pipe's other holders.
ChildResult ViewerProcess::Collect() {
  ChildResult result;
  if (pid_ <= 0) return result;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  Drain();
  close(out_fd_);
  out_fd_ = -1;
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  result.out = out_;
  return result;
}

ChildResult RunViewer(const SpyOptions& spy,
                      const std::vector<std::string>& args) {
  return RunProgram(JULIA_BINARY, args, SpyEnvironment(spy));
}
