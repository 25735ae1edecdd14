// The real program in a native Wayland window: julia-viewer on SDL's Wayland
// driver, shown by a private headless sway, with the SDL spy preloaded so the
// log tells what the program is doing. The tests look at the window from
// outside, as a desktop would: they find it in sway's tree, read the output
// back with grim and close the window through the compositor, which sends
// the program an xdg_toplevel close.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/golden_image.h"
#include "support/spy_env.h"
#include "support/spy_log.h"
#include "support/sway.h"
#include "support/temp_dir.h"
#include "support/viewer_process.h"
#include "viewer/julia_pass.h"
#include "viewer/refinement.h"

namespace {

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

  std::string LogPath() const { return dir_.Path("spy.log"); }
  std::vector<std::string> Log() const { return ReadSpyLog(LogPath()); }
  std::string ReleasePath() const { return dir_.Path("release"); }

  // Starts julia-viewer on the private compositor, the spy skipping its
  // 50 ms sleeps and holding the program at poll `hold_at_poll` (0 for
  // never). The compositor's variables come after the spy's, which remove
  // WAYLAND_DISPLAY.
  void StartJulia(int hold_at_poll) {
    SpyOptions spy;
    spy.log = LogPath();
    spy.video_driver = "wayland";
    spy.hold_at_poll = hold_at_poll;
    spy.release = ReleasePath();
    ASSERT_TRUE(viewer_.Start(spy, server_->ClientEnv()));
  }

  // The one window titled Julia, once sway lists it.
  bool WaitForWindow(SwayWindow* window) {
    return viewer_.WaitWhileRunning([&] {
      const std::vector<SwayWindow> found = server_->WindowsTitled("Julia");
      if (found.size() != 1) return false;
      *window = found[0];
      return true;
    });
  }

  // Reads the window's place on the output back until it shows a complete
  // picture, which must be `expected`: the last frame may still be on its
  // way to the output when the program starts idling.
  testing::AssertionResult Shows(const SwayWindow& window,
                                 const std::vector<uint32_t>& expected) {
    return WaitUntilShown(
        [&] {
          return server_->Capture(window.x, window.y, kJuliaWidth,
                                  kJuliaHeight);
        },
        [&] { return viewer_.Running(); }, expected);
  }

  // Closes the window as a user does through the compositor.
  void CloseThroughSway() {
    std::string reply;
    EXPECT_TRUE(server_->Msg({"[title=\"^Julia$\"] kill"}, &reply)) << reply;
  }

  static SwayServer* server_;
  TempDir dir_;
  ViewerProcess viewer_;
};

SwayServer* WaylandWindowTest::server_ = nullptr;

TEST_F(WaylandWindowTest, ShowsTheFinishedImageAndClosesWhenTheCompositorAsks) {
  StartJulia(/*hold_at_poll=*/0);
  ASSERT_TRUE(viewer_.WaitForIdle());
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
  const ChildResult result = viewer_.WaitForExit();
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
  ASSERT_TRUE(viewer_.WaitWhileRunning([&] {
    viewer_.log().Refresh();
    return viewer_.log().Count("hold") > 0;
  }));
  SwayWindow window;
  ASSERT_TRUE(WaitForWindow(&window)) << "sway lists no one window Julia";
  CloseThroughSway();
  EXPECT_EQ(Log().back(), "hold") << "the program went on before the close";
  ASSERT_TRUE(std::ofstream(ReleasePath()).good());

  const ChildResult result = viewer_.WaitForExit();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  const std::vector<std::string> log = Log();
  ASSERT_FALSE(log.empty());
  // The poll that took the quit request was the program's last call.
  EXPECT_EQ(log.back(), spy::kPollQuit);
  EXPECT_LT(LinesStartingWith(log, spy::kRenderPresent).size(),
            static_cast<size_t>(kPassCount));
}

}  // namespace
