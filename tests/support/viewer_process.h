#ifndef JULIA_TESTS_SUPPORT_VIEWER_PROCESS_H_
#define JULIA_TESTS_SUPPORT_VIEWER_PROCESS_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/spy_env.h"
#include "support/spy_log.h"
#include "viewer/refinement.h"

// The viewer under test: the real julia-viewer as a process of its own (or
// the Windows build under Wine), started, watched while it runs, ended.
//
// - Start runs julia-viewer with the SDL spy steered by SpyOptions, under the
//   emulator of a cross build; StartProgram runs another command for it.
// - Every wait is bounded by kPatience and stops as soon as the program has
//   ended, so a program that crashed fails the test at once and one that
//   hangs fails it at the bound.
// - Its standard output is collected while it runs and once it has ended,
//   without waiting for the pipe to close: a program it started that
//   inherited the pipe (Wine's own services) cannot hold the test up.
// - The destructor kills and reaps a program still running, on every path.

// The first poll of the idle wait: the program polls once after each pass,
// so by this one every pass has been presented.
constexpr size_t kFirstIdlePoll = kPassCount + 1;

class ViewerProcess {
 public:
  ViewerProcess() = default;
  ViewerProcess(const ViewerProcess&) = delete;
  ViewerProcess& operator=(const ViewerProcess&) = delete;
  ~ViewerProcess();

  // julia-viewer with the spy steered by `spy`, and `env` applied after the
  // spy's environment. False if it could not be started.
  bool Start(const SpyOptions& spy, const std::vector<std::string>& env = {});
  // `program` with `args`, and `env` applied to this process's environment.
  bool StartProgram(const std::string& program,
                    const std::vector<std::string>& args,
                    const std::vector<std::string>& env);

  bool Running();
  // Calls `done` while the program runs: true once it returns true with the
  // program still running, false if the program ended first or patience ran
  // out.
  bool WaitWhileRunning(const std::function<bool()>& done);
  // Waits while it runs until the spy's log shows the first poll of the idle
  // wait. Needs a log in the SpyOptions given to Start.
  bool WaitForIdle();
  // The spy's log, as far as the last wait read it.
  SpyLogFollower& log() { return *log_; }

  // Waits for the program to end by itself, killing it after kPatience;
  // how it ended and everything it wrote.
  ChildResult WaitForExit();
  // Kills it, and collects it as WaitForExit does.
  ChildResult Kill();

  int pid() const { return pid_; }

 private:
  void Drain();
  ChildResult Collect();

  int pid_ = -1;
  int out_fd_ = -1;
  std::string out_;
  std::unique_ptr<SpyLogFollower> log_;
};

// julia-viewer run to its end with the spy steered by `spy`, given `args`.
ChildResult RunViewer(const SpyOptions& spy,
                      const std::vector<std::string>& args = {});

#endif  // JULIA_TESTS_SUPPORT_VIEWER_PROCESS_H_
