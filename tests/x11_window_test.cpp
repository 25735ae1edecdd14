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
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "display/color.h"
#include "support/child_process.h"
#include "support/julia_image.h"
#include "support/spy_env.h"
#include "support/spy_log.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"
#include "viewer/julia_pass.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(60);
constexpr int kPasses = 64;
// The program polls once after each pass, so this poll is the first of the
// idle wait: every pass has been presented.
constexpr size_t kFirstIdlePoll = kPasses + 1;

// Follows the spy log while the program appends to it: what each poll took
// (0 for nothing, else the event type) and how many frames were presented.
class LogFollower {
 public:
  explicit LogFollower(std::string path) : path_(std::move(path)) {}

  // Takes in the lines completed since the last call.
  void Refresh() {
    const int fd = open(path_.c_str(), O_RDONLY);
    if (fd < 0) return;
    char chunk[1 << 16];
    ssize_t n;
    while ((n = pread(fd, chunk, sizeof chunk, offset_)) > 0) {
      offset_ += n;
      partial_.append(chunk, static_cast<size_t>(n));
      size_t start = 0;
      for (size_t end; (end = partial_.find('\n', start)) != std::string::npos;
           start = end + 1) {
        Take(partial_.substr(start, end - start));
      }
      partial_.erase(0, start);
    }
    close(fd);
  }

  const std::vector<uint32_t>& polls() const { return polls_; }
  long presents() const { return presents_; }
  bool renderer_made() const { return renderer_made_; }

 private:
  void Take(const std::string& line) {
    static const std::string kPoll = "SDL_PollEvent -> ";
    if (line.compare(0, kPoll.size(), kPoll) == 0) {
      const std::string what = line.substr(kPoll.size());
      polls_.push_back(what == "none" ? 0u
                                      : static_cast<uint32_t>(std::strtoul(
                                            what.c_str(), nullptr, 16)));
    } else if (line == spy::kRenderPresent) {
      ++presents_;
    } else if (line == spy::kCreateRenderer) {
      renderer_made_ = true;
    }
  }

  std::string path_;
  off_t offset_ = 0;
  std::string partial_;
  std::vector<uint32_t> polls_;
  long presents_ = 0;
  bool renderer_made_ = false;
};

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
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      FinishProgram(pid_, out_fd_);
    }
  }

  std::string LogPath() const { return dir_.Path("spy.log"); }

  // Starts julia-viewer on the private server. Without real delays the spy
  // skips the program's 50 ms sleeps.
  void StartJulia(bool real_delays) {
    SpyOptions spy;
    spy.log = LogPath();
    spy.skip_delays = !real_delays;
    spy.video_driver = "x11";
    spy.x_display = server().display_name();
    pid_ = StartProgram(JULIA_BINARY, {}, SpyEnvironment(spy), &out_fd_);
    ASSERT_GT(pid_, 0);
  }

  bool Running() const { return StillRunning(pid_); }

  // Waits while the program runs; false if it ended or time ran out.
  bool WaitWhileRunning(const std::function<bool()>& done) {
    return WaitUntil(kPatience, [&] { return done() || !Running(); }) &&
           Running();
  }

  // The program's window, viewable, once its renderer exists; None if it
  // does not appear. The window SDL first opens is replaced by one fit for
  // OpenGL while the renderer is made, so only then is the window final.
  Window WaitForWindow(LogFollower* log) {
    Window found = None;
    WaitWhileRunning([&] {
      log->Refresh();
      if (!log->renderer_made()) return false;
      for (Window window : FindWindowsNamed(display(), "Julia")) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display(), window, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
          found = window;
        }
      }
      return found != None;
    });
    return found;
  }

  bool WaitForIdle(LogFollower* log) {
    return WaitWhileRunning([&] {
      log->Refresh();
      return log->polls().size() >= kFirstIdlePoll;
    });
  }

  // Reads the window back until it shows the finished image. The last frame
  // may still be on its way through the server when the program starts
  // idling, so a differing capture is taken again, up to kPatience.
  testing::AssertionResult ShowsFinishedImage(Window window) {
    std::vector<uint32_t> got;
    int width = 0;
    int height = 0;
    if (WaitUntil(kPatience, [&] {
          got = CaptureWindowRgb(display(), window, &width, &height);
          return got == FinishedImageRgb();
        })) {
      return testing::AssertionSuccess();
    }
    if (got.empty()) {
      return testing::AssertionFailure() << "the window cannot be read";
    }
    if (width != kJuliaWidth || height != kJuliaHeight) {
      return testing::AssertionFailure()
             << "the window is " << width << " x " << height;
    }
    return testing::AssertionFailure()
           << ImageDifference(got, FinishedImageRgb());
  }

  // Waits for the program to end; kills it if it does not.
  ChildResult WaitForExit() {
    if (!WaitUntil(kPatience, [&] { return !Running(); })) kill(pid_, SIGKILL);
    const ChildResult result = FinishProgram(pid_, out_fd_);
    pid_ = -1;
    return result;
  }

  // Closes the window as a window manager does. The program ends with
  // status 0 and nothing on standard output, once a poll of the idle wait
  // has taken the quit request and everything has been released in order.
  void CloseAndExpectOrderlyEnd(Window window);

  // The program's peak resident set so far, in kB; 0 if unknown.
  long PeakResidentKb() const {
    std::istringstream status(
        ReadFile("/proc/" + std::to_string(pid_) + "/status"));
    for (std::string line; std::getline(status, line);) {
      if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(&line[6]);
    }
    return 0;
  }

  TempDir dir_;
  int pid_ = -1;
  int out_fd_ = -1;
};

void X11WindowTest::CloseAndExpectOrderlyEnd(Window window) {
  SendDeleteWindow(display(), window);
  const ChildResult result = WaitForExit();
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
  LogFollower log(LogPath());
  const Window window = WaitForWindow(&log);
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

  ASSERT_TRUE(WaitForIdle(&log));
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
  LogFollower log(LogPath());
  const Window window = WaitForWindow(&log);
  ASSERT_NE(window, None) << "no viewable window named Julia";
  FakeInput input(display(), window);

  // A batch after each presented pass, so the flood keeps pace with the
  // refinement: 64 x 8 x 8 = 4096 requests.
  constexpr int kCyclesPerPass = 8;
  long batches = 0;
  while (batches < kPasses) {
    ASSERT_TRUE(WaitWhileRunning([&] {
      log.Refresh();
      return log.presents() > batches;
    })) << "after "
        << batches << " batches";
    for (; batches < log.presents() && batches < kPasses; ++batches) {
      input.Flood(kCyclesPerPass);
    }
  }
  ASSERT_TRUE(WaitForIdle(&log));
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
  ASSERT_TRUE(WaitWhileRunning([&] {
    log.Refresh();
    return log.polls().size() >= from + kFurtherPolls;
  }));
  size_t taken = 0;
  for (size_t i = from; i < from + kFurtherPolls; ++i) {
    taken += log.polls()[i] != 0u;
  }
  EXPECT_GE(taken, kFurtherPolls - 2) << "of " << kFurtherPolls << " polls";

  kill(pid_, SIGKILL);
  const ChildResult result = WaitForExit();
  EXPECT_FALSE(result.exited) << "ended by itself, status " << result.status;
  EXPECT_EQ(result.out, "");
}

TEST_F(X11WindowTest, QuitIsHonouredBehindAnInputFloodWhileIdle) {
  ASSERT_TRUE(HasXTest(display()));
  StartJulia(/*real_delays=*/false);
  LogFollower log(LogPath());
  const Window window = WaitForWindow(&log);
  ASSERT_NE(window, None) << "no viewable window named Julia";
  FakeInput input(display(), window);
  ASSERT_TRUE(WaitForIdle(&log));

  input.Flood(500);  // 4000 requests
  EXPECT_TRUE(ShowsFinishedImage(window));
  CloseAndExpectOrderlyEnd(window);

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
