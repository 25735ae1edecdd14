// The real program in a real window: julia-viewer on SDL's X11 driver and its
// OpenGL renderer (Mesa), shown on a private Xvfb, with the SDL spy
// preloaded so the log tells what the program is doing. The tests look at
// the window from outside, as a desktop would: they find it by its name,
// read its pixels back from the screen, type and click at it through the
// XTEST extension and close it the way a window manager does.

// GoogleTest ahead of Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/golden_image.h"
#include "support/spy_env.h"
#include "support/spy_log.h"
#include "support/temp_dir.h"
#include "support/viewer_process.h"
#include "support/xvfb.h"
#include "viewer/julia_pass.h"
#include "viewer/refinement.h"

namespace {

// Input for one window through XTEST, as a user would give it: the keyboard
// focus on the window and the pointer moving inside it.
class FakeInput {
 public:
  FakeInput(Display* display, Window window)
      : display_(display), key_(XKeysymToKeycode(display, XK_a)) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
      width_ = std::max(attributes.width, 3);
      height_ = std::max(attributes.height, 3);
    }
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0,
                          &left_, &top_, &child);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
  }

  // Sends `cycles` rounds of eight requests (a pointer motion before each of
  // key press, key release, button press, button release), then waits until
  // the server has handled them all, so their events are on their way to
  // the program.
  void Flood(int cycles) {
    for (int i = 0; i < cycles; ++i) {
      Move();
      XTestFakeKeyEvent(display_, key_, True, CurrentTime);
      Move();
      XTestFakeKeyEvent(display_, key_, False, CurrentTime);
      Move();
      XTestFakeButtonEvent(display_, 1, True, CurrentTime);
      Move();
      XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    }
    XSync(display_, False);
    requests_ += 8L * cycles;
  }

  long requests() const { return requests_; }

 private:
  // Somewhere else inside the window each time.
  void Move() {
    ++step_;
    XTestFakeMotionEvent(
        display_, DefaultScreen(display_),
        left_ + 1 + static_cast<int>(step_ * 37 % (width_ - 2)),
        top_ + 1 + static_cast<int>(step_ * 23 % (height_ - 2)), CurrentTime);
  }

  Display* display_;
  KeyCode key_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 3;
  int height_ = 3;
  long step_ = 0;
  long requests_ = 0;
};

bool HasXTest(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  return XTestQueryExtension(display, &event_base, &error_base, &major,
                             &minor) != 0;
}

class X11WindowTest : public XvfbSuite {
 protected:
  std::string LogPath() const { return dir_.Path("spy.log"); }

  // Starts julia-viewer on the private server. Without real delays the spy
  // skips the program's 50 ms sleeps.
  void StartJulia(bool real_delays) {
    SpyOptions spy;
    spy.log = LogPath();
    spy.skip_delays = !real_delays;
    spy.video_driver = "x11";
    spy.x_display = server().display_name();
    ASSERT_TRUE(viewer_.Start(spy));
  }

  // The program's window, viewable, once its renderer exists; None if it
  // does not appear. The window SDL first opens is replaced by one fit for
  // OpenGL while the renderer is made, so only then is the window final.
  Window WaitForWindow() {
    Window found = None;
    viewer_.WaitWhileRunning([&] {
      viewer_.log().Refresh();
      if (viewer_.log().Count(spy::kCreateRenderer) == 0) return false;
      const std::vector<Window> viewable =
          ViewableWindowsNamed(display(), "Julia");
      if (!viewable.empty()) found = viewable.back();
      return found != None;
    });
    return found;
  }

  // Reads the window back until it shows a complete picture, which must be
  // the finished image: the last frame may still be on its way through the
  // server when the program starts idling.
  testing::AssertionResult ShowsFinishedImage(Window window) {
    return WaitUntilShown([&] { return CaptureWindowRgb(display(), window); },
                          [&] { return viewer_.Running(); });
  }

  // Closes the window as a window manager does. The program ends with
  // status 0 and nothing on standard output, once a poll of the idle wait
  // has taken the quit request and everything has been released in order.
  void CloseAndExpectOrderlyEnd(Window window);

  // The program's peak resident set so far, in kB; 0 if unknown.
  long PeakResidentKb() const {
    std::istringstream status(
        ReadFile("/proc/" + std::to_string(viewer_.pid()) + "/status"));
    for (std::string line; std::getline(status, line);) {
      if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(&line[6]);
    }
    return 0;
  }

  TempDir dir_;
  ViewerProcess viewer_;
};

void X11WindowTest::CloseAndExpectOrderlyEnd(Window window) {
  SendDeleteWindow(display(), window);
  const ChildResult result = viewer_.WaitForExit();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  // The quit request is taken by a poll of the idle wait; after it the loop
  // finishes its sleep and the screen is closed.
  EXPECT_EQ(TailFrom(ReadSpyLog(LogPath()), spy::kPollQuit),
            Joined({{spy::kPollQuit, spy::kDelay}, spy::kClosing}));
}

TEST_F(X11WindowTest, ShowsTheFinishedImageAndClosesWhenTheWindowManagerAsks) {
  StartJulia(/*real_delays=*/false);
  const Window window = WaitForWindow();
  ASSERT_NE(window, None) << "no viewable window named Julia";
  EXPECT_EQ(FindWindowsNamed(display(), "Julia").size(), 1u);
  EXPECT_EQ(WmName(display(), window), "Julia");
  EXPECT_EQ(NetWmName(display(), window), "Julia");
  XWindowAttributes attributes;
  ASSERT_NE(XGetWindowAttributes(display(), window, &attributes), 0);
  EXPECT_EQ(attributes.width, kJuliaWidth);
  EXPECT_EQ(attributes.height, kJuliaHeight);
  EXPECT_EQ(attributes.map_state, IsViewable);
  EXPECT_TRUE(TakesDeleteWindow(display(), window));
  // Docks match the window to its launcher by this class; SDL names it
  // after the executable, the desktop entry after the application.
  const std::string startup_class =
      DesktopEntryValue(JULIA_DESKTOP_ENTRY, "StartupWMClass");
  EXPECT_FALSE(startup_class.empty())
      << JULIA_DESKTOP_ENTRY << " has no StartupWMClass";
  EXPECT_EQ(WmClass(display(), window), startup_class);

  ASSERT_TRUE(viewer_.WaitForIdle());
  // Pixel for pixel the buffer, so red, green and blue reach the screen in
  // their places.
  EXPECT_TRUE(ShowsFinishedImage(window));

  CloseAndExpectOrderlyEnd(window);
  const std::vector<std::string> lines = ReadSpyLog(LogPath());
  // SDL only hands out a renderer for that request if it is accelerated.
  EXPECT_EQ(LinesStartingWith(lines, "SDL_CreateRenderer"),
            std::vector<std::string>{spy::kCreateRenderer});
  EXPECT_TRUE(WaitUntil(kPatience, [&] {
    return FindWindowsNamed(display(), "Julia").empty();
  })) << "the window outlives the program";
}

// The program takes one event per poll and, with the real delays, polls
// once per 50 ms: a backlog of thousands of events takes minutes to work
// through. So the flood is tested in two runs. Here the real delays stay,
// so that the flood meets every pass of the refinement; the program is
// killed at the end, once its image and memory have been checked. The next
// test floods the idle wait with the delays skipped, where the program works
// through thousands of events in well under a second and the quit behind
// them can be awaited.
TEST_F(X11WindowTest, InputFloodWhileTheImageFillsInChangesNothing) {
  ASSERT_TRUE(HasXTest(display()));
  StartJulia(/*real_delays=*/true);
  const Window window = WaitForWindow();
  ASSERT_NE(window, None) << "no viewable window named Julia";
  FakeInput input(display(), window);

  // A batch after each presented pass, so the flood keeps pace with the
  // refinement: 64 x 8 x 8 = 4096 requests.
  constexpr int kCyclesPerPass = 8;
  SpyLogFollower& log = viewer_.log();
  size_t batches = 0;
  while (batches < static_cast<size_t>(kPassCount)) {
    ASSERT_TRUE(viewer_.WaitWhileRunning([&] {
      log.Refresh();
      return log.presents() > batches;
    })) << "after "
        << batches << " batches";
    for (;
         batches < log.presents() && batches < static_cast<size_t>(kPassCount);
         ++batches) {
      input.Flood(kCyclesPerPass);
    }
  }
  ASSERT_TRUE(viewer_.WaitForIdle());
  EXPECT_TRUE(ShowsFinishedImage(window));

  // Measured on this machine: 101.8 MB at idle without input, 103.6 MB with
  // this flood's backlog of about 4000 events still queued; nearly all of it
  // is Mesa's llvmpipe and the libraries it loads. A bound of about three
  // times that leaves room for other Mesa builds and still catches memory
  // that grows with the events.
  const long peak_kb = PeakResidentKb();
  EXPECT_GT(peak_kb, 0);
  EXPECT_LT(peak_kb, 300L * 1024) << "VmHWM in kB";

  // Thousands of events are still queued, and further polls go on taking
  // them one at a time. SDL ends each round of reading the X connection with
  // a poll that returns nothing although more is queued behind it, so an
  // occasional empty poll is SDL's, not a lost backlog.
  log.Refresh();
  const size_t from = log.polls().size();
  constexpr size_t kFurtherPolls = 10;
  ASSERT_TRUE(viewer_.WaitWhileRunning([&] {
    log.Refresh();
    return log.polls().size() >= from + kFurtherPolls;
  }));
  size_t taken = 0;
  for (size_t i = from; i < from + kFurtherPolls; ++i) {
    taken += log.polls()[i] != 0u;
  }
  EXPECT_GE(taken, kFurtherPolls - 2) << "of " << kFurtherPolls << " polls";

  const ChildResult result = viewer_.Kill();
  EXPECT_FALSE(result.exited) << "ended by itself, status " << result.status;
  EXPECT_EQ(result.out, "");
}

TEST_F(X11WindowTest, QuitIsHonouredBehindAnInputFloodWhileIdle) {
  ASSERT_TRUE(HasXTest(display()));
  StartJulia(/*real_delays=*/false);
  const Window window = WaitForWindow();
  ASSERT_NE(window, None) << "no viewable window named Julia";
  FakeInput input(display(), window);
  ASSERT_TRUE(viewer_.WaitForIdle());

  input.Flood(500);  // 4000 requests
  EXPECT_TRUE(ShowsFinishedImage(window));
  CloseAndExpectOrderlyEnd(window);

  SpyLogFollower& log = viewer_.log();
  log.Refresh();
  const std::vector<uint32_t>& polls = log.polls();
  size_t quit = polls.size();
  long taken = 0;
  for (size_t i = kFirstIdlePoll - 1; i < polls.size() && quit == polls.size();
       ++i) {
    if (polls[i] == SDL_QUIT) {
      quit = i;
    } else if (polls[i] != 0) {
      ++taken;
    }
  }
  ASSERT_LT(quit, polls.size()) << "no poll took the quit request";
  // Each poll takes at most one event, so the quit came only after the flood
  // had been taken in thousands of polls. SDL drops or merges some input
  // (here it reports few of the key releases), hence the margin.
  EXPECT_GE(taken, input.requests() / 2);
}

}  // namespace
