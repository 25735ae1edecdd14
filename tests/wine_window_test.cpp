// The Windows build, julia-viewer.exe, under Wine on a private Xvfb: the real
// program in a real window, looked at from outside as the X11 tests look at
// the Linux one. SDL draws there with its Direct3D 9 renderer, which Wine
// turns into OpenGL (Mesa). No spy can be preloaded into a Windows program,
// so the tests go by what shows on the screen and on standard output.

// GoogleTest ahead of Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "display/color.h"
#include "support/child_process.h"
#include "support/goldens.h"
#include "support/julia_image.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"
#include "viewer/julia_pass.h"

namespace {

// Wine makes its prefix in about 12 s and starts the program in a few; the
// bound only turns a hang into a failure.
constexpr auto kPatience = std::chrono::seconds(120);

// How a capture differs from the finished image; "" if it does not.
std::string Mismatch(const std::vector<uint32_t>& shown) {
  const std::vector<uint32_t>& want = FinishedImageRgb();
  if (shown.size() != want.size()) {
    return std::to_string(shown.size()) + " pixels instead of " +
           std::to_string(want.size());
  }
  long wrong = 0;
  size_t first = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != want[i] && wrong++ == 0) first = i;
  }
  if (wrong == 0) return "";
  std::ostringstream what;
  what << wrong << " pixels differ; the first, (" << first % kJuliaWidth << ", "
       << first / kJuliaWidth << "), is 0x" << std::hex << shown[first]
       << " instead of 0x" << want[first];
  return what.str();
}

class WineWindowTest : public XvfbSuite {
 protected:
  // One X server and one Wine prefix for the tests of a process. The prefix
  // lives in the suite's own temporary folder; with Mono and Gecko turned off
  // Wine asks nothing and downloads nothing.
  static void SetUpTestSuite() {
    XvfbSuite::SetUpTestSuite();
    dir_ = new TempDir;
    prefix_ready_ = MakePrefix();
  }

  // wineboot makes the prefix; wineserver -w waits until everything it
  // started has finished.
  static bool MakePrefix() {
    const ChildResult boot =
        RunProgram(WINE_PROGRAM, {"wineboot", "--init"}, WineEnv());
    const ChildResult settled =
        RunProgram(WINESERVER_PROGRAM, {"-w"}, WineEnv());
    return boot.exited && boot.status == 0 && settled.exited &&
           settled.status == 0;
  }

  static void TearDownTestSuite() {
    RunProgram(WINESERVER_PROGRAM, {"-k"}, WineEnv());
    delete dir_;
    dir_ = nullptr;
    XvfbSuite::TearDownTestSuite();
  }

  void SetUp() override {
    XvfbSuite::SetUp();
    ASSERT_TRUE(prefix_ready_) << "no Wine prefix in " << dir_->path();
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      FinishProgram(pid_, out_fd_);
    }
  }

  static std::vector<std::string> WineEnv() {
    return {
        "WINEPREFIX=" + dir_->Path("prefix"),
        "WINEDLLOVERRIDES=mscoree,mshtml=",
        "WINEDEBUG=-all",
        "DISPLAY=" + server().display_name(),
        "WAYLAND_DISPLAY=",
        "SDL_VIDEODRIVER=",
    };
  }

  static ChildResult RunJulia(const std::vector<std::string>& env) {
    std::vector<std::string> full = WineEnv();
    full.insert(full.end(), env.begin(), env.end());
    return RunProgram(WINE_PROGRAM, {JULIA_WINDOWS_EXE}, full);
  }

  bool Running() const { return StillRunning(pid_); }

  static TempDir* dir_;
  static bool prefix_ready_;
  int pid_ = -1;
  int out_fd_ = -1;
};

TempDir* WineWindowTest::dir_ = nullptr;
bool WineWindowTest::prefix_ready_ = false;

TEST_F(WineWindowTest, ShowsTheFinishedImageAndEndsWithZeroWhenClosed) {
  pid_ = StartProgram(WINE_PROGRAM, {JULIA_WINDOWS_EXE}, WineEnv(), &out_fd_);
  ASSERT_GT(pid_, 0);

  Window window = None;
  ASSERT_TRUE(WaitUntil(kPatience, [&] {
    for (Window named : FindWindowsNamed(display(), "Julia")) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display(), named, &attributes) != 0 &&
          attributes.map_state == IsViewable) {
        window = named;
      }
    }
    return window != None || !Running();
  }));
  ASSERT_NE(window, None) << "no viewable window named Julia";
  EXPECT_EQ(FindWindowsNamed(display(), "Julia").size(), 1u);

  // The window shows each pass as it comes; only after the 64th is it the
  // finished image, pixel for pixel: the golden image of the Linux tests.
  const std::vector<CColor> golden = ComputeFinishedImage();
  ASSERT_EQ(Fnv1aHex(golden.data(), golden.size() * sizeof(CColor)),
            kFinishedFrameFnv1a);
  std::vector<uint32_t> shown;
  int width = 0;
  int height = 0;
  WaitUntil(kPatience, [&] {
    shown = CaptureWindowRgb(display(), window, &width, &height);
    return shown == FinishedImageRgb() || !Running();
  });
  EXPECT_EQ(width, kJuliaWidth);
  EXPECT_EQ(height, kJuliaHeight);
  EXPECT_EQ(Mismatch(shown), "");

  // Closed as a window manager closes it.
  SendDeleteWindow(display(), window);
  if (!WaitUntil(kPatience, [&] { return !Running(); })) kill(pid_, SIGKILL);
  const ChildResult result = FinishProgram(pid_, out_fd_);
  pid_ = -1;
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
}

TEST_F(WineWindowTest, UnknownVideoDriverIsReportedWithStatusOne) {
  ChildResult result = RunJulia({"SDL_VIDEODRIVER=nosuch"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  // Windows' C runtime ends the line with CR LF.
  result.out.erase(std::remove(result.out.begin(), result.out.end(), '\r'),
                   result.out.end());
  EXPECT_EQ(result.out, "Error in CSDL::Init : nosuch not available\n");
}

}  // namespace
