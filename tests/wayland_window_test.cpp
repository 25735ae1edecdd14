// The real program in a native Wayland window: julia-viewer on SDL's Wayland
// driver, shown by a private headless sway, with the SDL spy preloaded so the
// log tells what the program is doing. The tests look at the window from
// outside, as a desktop would: they find it in sway's tree, read the output
// back with grim and close the window through the compositor, which sends
// the program an xdg_toplevel close.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/julia_image.h"
#include "support/spy_env.h"
#include "support/spy_log.h"
#include "support/sway.h"
#include "support/temp_dir.h"
#include "viewer/julia_pass.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(60);
constexpr size_t kPasses = 64;
// The program polls once after each pass, so this poll is the first of the
// idle wait: every pass has been presented.
constexpr size_t kFirstIdlePoll = kPasses + 1;
// What the screen is cleared to before the passes fill it in. The finished
// image has no pixel of it, so a picture without it is complete.
constexpr uint32_t kUnfilled = 0x000000;

size_t Count(const std::vector<std::string>& log, const std::string& prefix) {
  return LinesStartingWith(log, prefix).size();
}

class WaylandWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new SwayServer;
    server_->Start();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override { ASSERT_TRUE(server_->running()) << server_->error(); }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      FinishProgram(pid_, out_fd_);
    }
  }

  std::string LogPath() const { return dir_.Path("spy.log"); }
  std::vector<std::string> Log() const { return ReadSpyLog(LogPath()); }
  std::string ReleasePath() const { return dir_.Path("release"); }

  // Starts julia-viewer on the private compositor, the spy skipping its
  // 50 ms sleeps and holding the program at poll `hold_at_poll` (0 for
  // never).
  void StartJulia(int hold_at_poll) {
    SpyOptions spy;
    spy.log = LogPath();
    spy.video_driver = "wayland";
    spy.hold_at_poll = hold_at_poll;
    spy.release = ReleasePath();
    // The compositor's variables last: the spy's environment has no
    // WAYLAND_DISPLAY.
    std::vector<std::string> env = SpyEnvironment(spy);
    for (const std::string& entry : server_->ClientEnv()) env.push_back(entry);
    pid_ = StartProgram(JULIA_BINARY, {}, env, &out_fd_);
    ASSERT_GT(pid_, 0);
  }

  bool Running() const { return StillRunning(pid_); }

  // Waits while the program runs; false if it ended or time ran out.
  bool WaitWhileRunning(const std::function<bool()>& done) {
    return WaitUntil(kPatience, [&] { return done() || !Running(); }) &&
           Running();
  }

  bool WaitForLogLines(const std::string& prefix, size_t count) {
    return WaitWhileRunning([&] { return Count(Log(), prefix) >= count; });
  }

  // The one window titled Julia, once sway lists it.
  bool WaitForWindow(SwayWindow* window) {
    return WaitWhileRunning([&] {
      const std::vector<SwayWindow> found = server_->WindowsTitled("Julia");
      if (found.size() != 1) return false;
      *window = found[0];
      return true;
    });
  }

  // Reads the window's place on the output back until it shows `expected`.
  // The last frame may still be on its way to the output when the program
  // starts idling, so an unfinished picture is read again, up to kPatience;
  // a complete one that differs fails at once.
  testing::AssertionResult Shows(const SwayWindow& window,
                                 const std::vector<uint32_t>& expected) {
    std::vector<uint32_t> got;
    WaitUntil(kPatience, [&] {
      got = server_->Capture(window.x, window.y, kJuliaWidth, kJuliaHeight);
      return got == expected ||
             (!got.empty() &&
              std::find(got.begin(), got.end(), kUnfilled) == got.end());
    });
    if (got == expected) return testing::AssertionSuccess();
    if (got.empty()) {
      return testing::AssertionFailure() << "grim cannot read the output";
    }
    return testing::AssertionFailure() << ImageDifference(got, expected);
  }

  // Closes the window as a user does through the compositor.
  void CloseThroughSway() {
    std::string reply;
    EXPECT_TRUE(server_->Msg({"[title=\"^Julia$\"] kill"}, &reply)) << reply;
  }

  // Waits for the program to end; kills it if it does not.
  ChildResult WaitForExit() {
    if (!WaitUntil(kPatience, [&] { return !Running(); })) kill(pid_, SIGKILL);
    const ChildResult result = FinishProgram(pid_, out_fd_);
    pid_ = -1;
    return result;
  }

  static SwayServer* server_;
  TempDir dir_;
  int pid_ = -1;
  int out_fd_ = -1;
};

SwayServer* WaylandWindowTest::server_ = nullptr;

TEST_F(WaylandWindowTest, ShowsTheFinishedImageAndClosesWhenTheCompositorAsks) {
  ASSERT_EQ(std::count(FinishedImageRgb().begin(), FinishedImageRgb().end(),
                       kUnfilled),
            0)
      << "an unfinished picture cannot be told from the finished one";
  StartJulia(/*hold_at_poll=*/0);
  ASSERT_TRUE(WaitForLogLines("SDL_PollEvent", kFirstIdlePoll));
  SwayWindow window;
  ASSERT_TRUE(WaitForWindow(&window)) << "sway lists no one window Julia";
  EXPECT_EQ(window.shell, "xdg_shell");
  EXPECT_EQ(window.width, kJuliaWidth);
  EXPECT_EQ(window.height, kJuliaHeight);
  EXPECT_TRUE(window.floating);
  EXPECT_EQ(window.border_width, 0);
  EXPECT_EQ(window.border_height, 0);
  // Docks match a Wayland window to its launcher by its app_id, as they
  // match an X11 window by its class.
  EXPECT_EQ(window.app_id,
            DesktopEntryValue(JULIA_DESKTOP_ENTRY, "StartupWMClass"));

  EXPECT_TRUE(Shows(window, FinishedImageRgb()));
  // The comparison sees one pixel.
  std::vector<uint32_t> changed = FinishedImageRgb();
  changed[kJuliaWidth * (kJuliaHeight / 2) + kJuliaWidth / 2] ^= 0x000001;
  EXPECT_FALSE(Shows(window, changed));

  // The program ends with status 0 and nothing on standard output, once a
  // poll of the idle wait has taken the quit request, its sleep is over and
  // everything has been released in order.
  CloseThroughSway();
  const ChildResult result = WaitForExit();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(TailFrom(Log(), spy::kPollQuit),
            Joined({{spy::kPollQuit, spy::kDelay}, spy::kClosing}));
  EXPECT_TRUE(WaitUntil(kPatience, [&] {
    return server_->WindowsTitled("Julia").empty();
  })) << "the window outlives the program";
}

// The spy holds the program before the poll of its second pass until sway
// has sent the close, so the close meets the refinement however slow the
// machine. sway writes the close to the program before it answers swaymsg.
TEST_F(WaylandWindowTest, ClosingWhileTheImageFillsInEndsTheProgramAtOnce) {
  StartJulia(/*hold_at_poll=*/2);
  ASSERT_TRUE(WaitForLogLines("hold", 1));
  SwayWindow window;
  ASSERT_TRUE(WaitForWindow(&window)) << "sway lists no one window Julia";
  CloseThroughSway();
  EXPECT_EQ(Log().back(), "hold") << "the program went on before the close";
  ASSERT_TRUE(std::ofstream(ReleasePath()).good());

  const ChildResult result = WaitForExit();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  const std::vector<std::string> log = Log();
  ASSERT_FALSE(log.empty());
  // The poll that took the quit request was the program's last call.
  EXPECT_EQ(log.back(), spy::kPollQuit);
  EXPECT_LT(Count(log, spy::kRenderPresent), kPasses);
}

}  // namespace
