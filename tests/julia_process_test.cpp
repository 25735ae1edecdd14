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
#include "support/goldens.h"
#include "support/julia_image.h"
#include "support/spy_env.h"
#include "support/spy_log.h"
#include "support/temp_dir.h"
#include "support/viewer_process.h"
#include "viewer/julia_pass.h"
#include "viewer/palette.h"
#include "viewer/refinement.h"

namespace {

class JuliaProcessTest : public testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_.Path(name); }

  // The spy logging into the test's folder and quitting at `poll`.
  SpyOptions QuitAt(int poll) const {
    SpyOptions spy;
    spy.log = Path("spy.log");
    spy.quit_at_poll = poll;
    return spy;
  }

  ChildResult Run(const SpyOptions& spy,
                  const std::vector<std::string>& args = {}) {
    return RunViewer(spy, args);
  }

  std::vector<std::string> Log() const { return ReadSpyLog(Path("spy.log")); }

  TempDir dir_;
};

TEST_F(JuliaProcessTest, QuitWhileIdleReleasesEverythingInOrderAndExitsZero) {
  // 64 polls follow the passes; the idle wait's second poll takes the quit.
  const ChildResult result = Run(QuitAt(66));
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");

  std::vector<std::string> expected = spy::kOpening;
  for (int pass = 0; pass < kPassCount; ++pass) {
    expected =
        Joined({expected, spy::kShowFrame, {spy::kDelay, spy::kPollNothing}});
  }
  // Idle: poll, then sleep; the flag is tested before each poll.
  expected =
      Joined({expected,
              {spy::kPollNothing, spy::kDelay, spy::kPollQuit, spy::kDelay},
              spy::kClosing});
  // The window's own start-up events may be taken by the first polls.
  std::vector<std::string> normalised = Log();
  for (std::string& line : normalised) {
    if (line == "SDL_PollEvent -> 0x200") line = spy::kPollNothing;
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
    SpyOptions spy = QuitAt(c.quit_at_poll);
    spy.events_before_quit = c.events_ahead;
    const ChildResult result = Run(spy);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    const std::vector<std::string> log = Log();
    EXPECT_EQ(LinesStartingWith(log, spy::kRenderPresent).size(),
              static_cast<size_t>(c.presents));
    EXPECT_EQ(LinesStartingWith(log, "SDL_PollEvent -> 0x300").size(),
              static_cast<size_t>(c.events_ahead));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), spy::kPollQuit);
    EXPECT_TRUE(LinesStartingWith(log, "SDL_Destroy").empty());
    EXPECT_TRUE(LinesStartingWith(log, "SDL_Quit").empty());
  }
}

TEST_F(JuliaProcessTest, FirstUploadHoldsOnlyTheFirstLatticeOnOpaqueBlack) {
  SpyOptions spy = QuitAt(1);
  spy.dump_at_update = 1;
  spy.dump = Path("first.raw");
  const ChildResult result = Run(spy);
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
  SpyOptions spy = QuitAt(66);
  spy.dump_at_update = 64;
  spy.dump = Path("last.raw");
  const ChildResult result = Run(spy);
  EXPECT_EQ(result.status, 0);
  const std::vector<CColor> finished = ComputeFinishedImage();
  const std::string dump = ReadFile(Path("last.raw"));
  ASSERT_EQ(dump.size(), finished.size() * sizeof(CColor));
  EXPECT_EQ(std::memcmp(dump.data(), finished.data(), dump.size()), 0);
}

TEST_F(JuliaProcessTest, EveryUploadIsTheImageAfterThatManyPasses) {
  SpyOptions spy = QuitAt(66);
  spy.dump_all = Path("all.raw");
  const ChildResult result = Run(spy);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  const std::string dump = ReadFile(Path("all.raw"));
  constexpr size_t kFrameBytes = 640u * 480u * sizeof(CColor);
  ASSERT_EQ(dump.size(), kPassCount * kFrameBytes);

  // The program clears to opaque black, then uploads after each pass.
  CColor palette[kPaletteSize];
  BuildPalette(palette);
  GiveScreenBuffer(0);
  screen.Clear(CColor(0, 0, 0, 255));
  for (int pass = 0; pass < kPassCount; ++pass) {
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
  EXPECT_EQ(Sha256Hex(dump.data(), dump.size()), kAllFramesSha256);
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
    // A quit request waits at the idle wait, so a program that wrongly
    // opens its screen still ends, and fails here instead of hanging.
    SpyOptions spy = QuitAt(66);
    spy.video_driver = c.driver;
    const ChildResult result = Run(spy);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, c.line);
    const std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), c.last_call) << "nothing is released";
  }
}

TEST_F(JuliaProcessTest, ArgumentsChangeNothing) {
  const ChildResult plain = Run(QuitAt(66));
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
  const ChildResult with_args = Run(QuitAt(66), args);
  EXPECT_EQ(with_args.status, plain.status);
  EXPECT_EQ(with_args.out, plain.out);
  EXPECT_EQ(Log(), plain_log);
}

}  // namespace
