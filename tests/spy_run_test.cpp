// spy_run, which scripts and CMake tests start the real program through: the
// spy it preloads does what its options say, and it passes the program's
// exit status on, or says why it could not run it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/goldens.h"
#include "support/spy_log.h"
#include "support/temp_dir.h"

namespace {

TEST(SpyRunTest, TheSpyQuitsAndDumpsAsItsOptionsSay) {
  TempDir dir;
  const ChildResult result = RunProgram(
      SPY_RUN,
      {"--log", dir.Path("spy.log"), "--quit-at-poll", "64", "--dump-at-update",
       "64", "--dump", dir.Path("finished.raw"), "--", JULIA_BINARY},
      {});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  const std::string frame = ReadFile(dir.Path("finished.raw"));
  EXPECT_EQ(Sha256Hex(frame.data(), frame.size()), kFinishedFrameSha256);
  // The quit came at the 64th poll, the one after the last pass, and ended
  // the program there.
  const std::vector<std::string> log = ReadSpyLog(dir.Path("spy.log"));
  int polls = 0;
  for (const std::string& line : log) polls += line == spy::kPollQuit;
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(log.empty() ? "" : log.back(), spy::kPollQuit);
}

TEST(SpyRunTest, ExitStatuses) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"--", "sh", "-c", "exit 7"}, 7},
      {{"--video-driver", "nosuch", "--", JULIA_BINARY}, 1},
      {{"--", "/nonexistent/program"}, 127},
      {{"--no-such-option", "--", "true"}, 2},
      {{"--quit-at-poll", "none", "--", "true"}, 2},
      {{"true"}, 2},
      {{"--"}, 2},
  };
  for (const Case& c : cases) {
    std::string call;
    for (const std::string& arg : c.args) call += " " + arg;
    SCOPED_TRACE("spy_run" + call);
    const ChildResult result = RunProgram(SPY_RUN, c.args, {});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, c.status);
  }
}

}  // namespace
