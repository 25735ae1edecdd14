// The whole program while every core it may run on is busy: one spinning
// child process per usable CPU competes with julia-viewer, its SDL and
// Mesa's renderer threads for the whole run. It loads the machine, so CTest
// runs it alone (RUN_SERIAL). The drawing does not depend on
// timing, so the finished frame is still exact and the program still ends in
// order. Nothing here measures time; the load only changes how the run is
// scheduled.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "display/color.h"
#include "support/child_process.h"
#include "support/julia_image.h"
#include "support/spy_env.h"
#include "support/spy_log.h"
#include "support/temp_dir.h"
#include "support/viewer_process.h"

namespace {

constexpr int kRuns = 3;

// Child processes that each spin on one core until stopped. Processes, not
// threads, so the test process stays single-threaded when it forks
// julia-viewer.
class BusyCores {
 public:
  // Starts `count` spinners and returns once every one of them is running.
  explicit BusyCores(unsigned count) {
    const pid_t parent = getpid();
    int ready[2];
    if (pipe(ready) != 0) return;
    for (unsigned i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(ready[0]);
        // A spinner outlives no test: it dies with the test process.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0);
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(0);
        close(ready[1]);
        volatile unsigned spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
    close(ready[1]);
    char byte = 0;
    for (size_t started = 0; started < pids_.size(); ++started) {
      if (read(ready[0], &byte, 1) != 1) break;
    }
    close(ready[0]);
  }

  ~BusyCores() {
    for (const pid_t pid : pids_) kill(pid, SIGKILL);
    for (const pid_t pid : pids_) {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }

  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

  size_t size() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

// The CPUs this process may run on, which a cpuset or `taskset` may make
// fewer than the machine has: a spinner for each of the machine's would
// only starve whatever shares them.
unsigned UsableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  const int count = CPU_COUNT(&cpus);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

TEST(StressTest, FinishedImageIsExactAndQuitIsOrderlyWithEveryCoreBusy) {
  const TempDir dir;
  const std::vector<CColor> finished = ComputeFinishedImage();
  // Quit at the idle wait's second poll, after the 64th frame.
  SpyOptions spy;
  spy.log = dir.Path("spy.log");
  spy.quit_at_poll = 66;
  spy.dump_at_update = 64;
  spy.dump = dir.Path("last.raw");
  const BusyCores busy(UsableCpus());
  ASSERT_EQ(busy.size(), UsableCpus());
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    unlink(spy.dump.c_str());
    unlink(spy.log.c_str());
    const ChildResult result = RunViewer(spy);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");

    const std::string image = ReadFile(spy.dump);
    ASSERT_EQ(image.size(), finished.size() * sizeof(CColor));
    EXPECT_EQ(std::memcmp(image.data(), finished.data(), image.size()), 0);

    const std::vector<std::string> calls = ReadSpyLog(spy.log);
    EXPECT_EQ(LinesStartingWith(calls, spy::kRenderPresent).size(), size_t{64});
    EXPECT_EQ(TailFrom(calls, spy::kDestroyTexture), spy::kClosing)
        << "the screen was closed in order";
  }
}

}  // namespace
