// The whole program as a process, against real SDL on the offscreen driver.
// The SDL spy is preloaded into it: it logs every SDL call, queues the quit
// request at a chosen poll and skips the 50 ms sleeps, so each run is
// deterministic and quick.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/color.h"
#include "display/screen.h"
#include "support/child_process.h"
#include "support/julia_image.h"
#include "support/spy_log.h"
#include "viewer/julia_pass.h"
#include "viewer/palette.h"
#include "viewer/refinement.h"

namespace {

constexpr int kPasses = 64;

class JuliaProcessTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir(); }
  void TearDown() override { RemoveTempDir(dir_); }

  std::string Path(const char* name) const { return dir_ + "/" + name; }

  // Runs julia with the spy; `env` adds to or overrides the defaults.
  ChildResult Run(std::vector<std::string> env,
                  const std::vector<std::string>& args = {}) {
    std::vector<std::string> full = {
        std::string("LD_PRELOAD=") + SDL_SPY_LIBRARY,
        "JULIA_SPY_LOG=" + Path("spy.log"),
        "JULIA_SPY_NO_DELAY=1",
        "SDL_VIDEODRIVER=offscreen",
        "DISPLAY=",
        "WAYLAND_DISPLAY=",
    };
    full.insert(full.end(), env.begin(), env.end());
    return RunProgram(JULIA_BINARY, args, full);
  }

  std::vector<std::string> Log() const { return ReadSpyLog(Path("spy.log")); }

  std::string dir_;
};

std::vector<std::string> ExpectedPass() {
  return {
      "SDL_UpdateTexture texture null pixels 2560 -> 0",
      "SDL_RenderCopy renderer texture null null -> 0",
      "SDL_RenderPresent renderer",
      "SDL_Delay 50",
  };
}

std::vector<std::string> ExpectedOpening() {
  return {
      "SDL_Init 0x00000020 -> 0",
      "SDL_CreateWindow \"Julia\" 0x1fff0000 0x1fff0000 640 480 0x00000004 "
      "-> window",
      "SDL_CreateRenderer window -1 0x00000002 -> renderer",
      "SDL_CreateTexture renderer 0x16362004 0 640 480 -> texture",
  };
}

TEST_F(JuliaProcessTest, QuitWhileIdleReleasesEverythingInOrderAndExitsZero) {
  // 64 polls follow the passes; the idle wait's second poll takes the quit.
  const ChildResult result = Run({"JULIA_SPY_QUIT_AT_POLL=66"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");

  std::vector<std::string> expected = ExpectedOpening();
  for (int pass = 0; pass < kPasses; ++pass) {
    for (const std::string& line : ExpectedPass()) expected.push_back(line);
    expected.push_back("SDL_PollEvent -> none");
  }
  // Idle: poll, then sleep; the flag is tested before each poll.
  const std::vector<std::string> idle_and_close = {
      "SDL_PollEvent -> none",      "SDL_Delay 50",
      "SDL_PollEvent -> 0x100",     "SDL_Delay 50",
      "SDL_DestroyTexture texture", "SDL_DestroyRenderer renderer",
      "SDL_DestroyWindow window",   "SDL_Quit",
  };
  expected.insert(expected.end(), idle_and_close.begin(), idle_and_close.end());
  const std::vector<std::string> log = Log();
  // The window's own start-up events may be taken by the first polls.
  std::vector<std::string> normalised = log;
  for (std::string& line : normalised) {
    if (line == "SDL_PollEvent -> 0x200") line = "SDL_PollEvent -> none";
  }
  EXPECT_EQ(normalised, expected);
}

TEST_F(JuliaProcessTest, QuitAfterAnyPassEndsAtOnceReleasingNothing) {
  struct Case {
    int quit_at_poll;
    int events_ahead;
    int presents;
  };
  const Case cases[] = {
      {1, 0, 1},    // closed during the first pass
      {5, 0, 5},    //
      {5, 3, 8},    // three events ahead: seen three passes later
      {64, 0, 64},  // closed during the last sleep: the image is complete
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("quit at poll " + std::to_string(c.quit_at_poll) + " behind " +
                 std::to_string(c.events_ahead));
    unlink(Path("spy.log").c_str());
    const ChildResult result =
        Run({"JULIA_SPY_QUIT_AT_POLL=" + std::to_string(c.quit_at_poll),
             "JULIA_SPY_EVENTS_BEFORE_QUIT=" + std::to_string(c.events_ahead)});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    const std::vector<std::string> log = Log();
    EXPECT_EQ(LinesStartingWith(log, "SDL_RenderPresent").size(),
              static_cast<size_t>(c.presents));
    EXPECT_EQ(LinesStartingWith(log, "SDL_PollEvent -> 0x300").size(),
              static_cast<size_t>(c.events_ahead));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "SDL_PollEvent -> 0x100");
    EXPECT_TRUE(LinesStartingWith(log, "SDL_Destroy").empty());
    EXPECT_TRUE(LinesStartingWith(log, "SDL_Quit").empty());
  }
}

TEST_F(JuliaProcessTest, FirstUploadHoldsOnlyTheFirstLatticeOnOpaqueBlack) {
  const ChildResult result =
      Run({"JULIA_SPY_QUIT_AT_POLL=1", "JULIA_SPY_DUMP_AT_UPDATE=1",
           "JULIA_SPY_DUMP=" + Path("first.raw")});
  EXPECT_EQ(result.status, 0);
  const std::string dump = ReadFile(Path("first.raw"));
  ASSERT_EQ(dump.size(), 640u * 480u * 4u);
  const std::vector<CColor> finished = ComputeFinishedImage();
  const CColor black(0, 0, 0, 255);
  for (int y = 0; y < kJuliaHeight; ++y) {
    for (int x = 0; x < kJuliaWidth; ++x) {
      const int i = x + y * kJuliaWidth;
      const bool computed = x % 8 == 0 && y % 8 == 0;
      const CColor& want = computed ? finished[i] : black;
      ASSERT_EQ(std::memcmp(dump.data() + 4 * i, &want, 4), 0)
          << "pixel (" << x << ", " << y << ")";
    }
  }
}

TEST_F(JuliaProcessTest, LastUploadIsTheFinishedImage) {
  const ChildResult result =
      Run({"JULIA_SPY_QUIT_AT_POLL=66", "JULIA_SPY_DUMP_AT_UPDATE=64",
           "JULIA_SPY_DUMP=" + Path("last.raw")});
  EXPECT_EQ(result.status, 0);
  const std::vector<CColor> finished = ComputeFinishedImage();
  const std::string dump = ReadFile(Path("last.raw"));
  ASSERT_EQ(dump.size(), finished.size() * sizeof(CColor));
  EXPECT_EQ(std::memcmp(dump.data(), finished.data(), dump.size()), 0);
}

TEST_F(JuliaProcessTest, EveryUploadIsTheImageAfterThatManyPasses) {
  const ChildResult result = Run(
      {"JULIA_SPY_QUIT_AT_POLL=66", "JULIA_SPY_DUMP_ALL=" + Path("all.raw")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  const std::string dump = ReadFile(Path("all.raw"));
  constexpr size_t kFrameBytes = 640u * 480u * sizeof(CColor);
  ASSERT_EQ(dump.size(), kPasses * kFrameBytes);

  // The program clears to opaque black, then uploads after each pass.
  CColor palette[kPaletteSize];
  BuildPalette(palette);
  GiveScreenBuffer(0);
  screen.Clear(CColor(0, 0, 0, 255));
  for (int pass = 0; pass < kPasses; ++pass) {
    RenderRefinementPass(pass, palette);
    EXPECT_EQ(std::memcmp(dump.data() + pass * kFrameBytes, screen.pixels,
                          kFrameBytes),
              0)
        << "frame " << pass + 1;
  }
  TakeScreenBuffer();
  // The loop compares with this machine's own drawing; this golden of the 64
  // frames, one after another, is what x86-64 draws, so each frame is also
  // the same on every platform.
  EXPECT_EQ(Fnv1aHex(dump.data(), dump.size()), "66162da078d5953e");
}

TEST_F(JuliaProcessTest, SdlFailuresPrintOneLineAndExitOne) {
  struct Case {
    const char* driver;
    const char* line;
    const char* last_call;
  };
  const Case cases[] = {
      {"nosuch", "Error in CSDL::Init : nosuch not available\n",
       "SDL_Init 0x00000020 -> -1"},
      {"dummy",
       "Error in CSDL::CreateRenderer : Couldn't find matching render "
       "driver\n",
       "SDL_CreateRenderer window -1 0x00000002 -> null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    unlink(Path("spy.log").c_str());
    const ChildResult result =
        Run({std::string("SDL_VIDEODRIVER=") + c.driver});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, c.line);
    const std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), c.last_call) << "nothing is released";
  }
}

TEST_F(JuliaProcessTest, ArgumentsChangeNothing) {
  const ChildResult plain = Run({"JULIA_SPY_QUIT_AT_POLL=66"});
  const std::vector<std::string> plain_log = Log();
  unlink(Path("spy.log").c_str());
  const std::vector<std::string> args = {
      "--help",
      "-v",
      "--width=10",
      "",
      std::string(10000, 'x'),
      "\xff\xfe not UTF-8",
  };
  const ChildResult with_args = Run({"JULIA_SPY_QUIT_AT_POLL=66"}, args);
  EXPECT_EQ(with_args.status, plain.status);
  EXPECT_EQ(with_args.out, plain.out);
  EXPECT_EQ(Log(), plain_log);
}

}  // namespace
