// The Windows build's executables, as the zip holds them, under Wine on a
// private Xvfb: the real program in a real window, looked at from outside as
// the X11 tests look at the Linux one. SDL draws there with its Direct3D 9
// renderer, which Wine turns into OpenGL (Mesa). No spy can be preloaded into
// a Windows program, so the tests go by what shows on the screen and on
// standard output.

// GoogleTest ahead of Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "display/color.h"
#include "support/child_process.h"
#include "support/golden_image.h"
#include "support/goldens.h"
#include "support/julia_image.h"
#include "support/viewer_process.h"
#include "support/wine.h"

namespace {

// The 32 x 32 icon of data/icons, as _NET_WM_ICON holds a picture: ARGB, one
// word a pixel, top row first.
std::vector<unsigned long> ProjectIcon32() {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  std::vector<unsigned long> argb;
  if (png_image_begin_read_from_file(&image, JULIA_ICON_32) == 0) return argb;
  image.format = PNG_FORMAT_ARGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
    return argb;
  }
  argb.push_back(image.width);
  argb.push_back(image.height);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    argb.push_back(static_cast<unsigned long>(bytes[i]) << 24 |
                   static_cast<unsigned long>(bytes[i + 1]) << 16 |
                   static_cast<unsigned long>(bytes[i + 2]) << 8 |
                   bytes[i + 3]);
  }
  return argb;
}

// The pictures of a window's _NET_WM_ICON, each width, height and pixels.
std::vector<std::vector<unsigned long>> NetWmIcons(Display* display,
                                                   Window window) {
  const std::vector<uint32_t> words =
      CardinalProperty(display, window, "_NET_WM_ICON");
  std::vector<std::vector<unsigned long>> icons;
  for (size_t at = 0; at + 2 <= words.size();) {
    const size_t size = 2 + size_t{words[at]} * words[at + 1];
    if (at + size > words.size()) break;
    icons.emplace_back(words.begin() + at, words.begin() + at + size);
    at += size;
  }
  return icons;
}

class WineWindowTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(wine_.Start()) << wine_.error(); }

  void TearDown() override {
    if (HasFailure()) std::cout << "Wine's log ends:\n" << wine_.LogTail();
    viewer_.Kill();
    wine_.Stop();
  }

  // Starts one of the zip's executables, and waits for its window "Julia".
  Window StartAndFindWindow(const std::string& exe,
                            const std::vector<std::string>& env = {}) {
    EXPECT_TRUE(viewer_.StartProgram(WINE_PROGRAM,
                                     {std::string(JULIA_UNPACKED) + "/" + exe},
                                     wine_.Env(env)));
    std::vector<Window> windows;
    viewer_.WaitWhileRunning([&] {
      windows = ViewableWindowsNamed(wine_.display(), "Julia");
      return !windows.empty();
    });
    return windows.size() == 1 ? windows[0] : None;
  }

  // Closes the window as a window manager closes it, and collects the
  // program.
  ChildResult Close(Window window) {
    SendDeleteWindow(wine_.display(), window);
    ChildResult result = viewer_.WaitForExit();
    // Windows' C runtime ends a line with CR LF.
    result.out.erase(std::remove(result.out.begin(), result.out.end(), '\r'),
                     result.out.end());
    return result;
  }

  WineSession wine_;
  ViewerProcess viewer_;
};

TEST_F(WineWindowTest, ShowsTheFinishedImageAndEndsWithZeroWhenClosed) {
  const Window window = StartAndFindWindow("julia-viewer.exe");
  ASSERT_NE(window, None) << "not one viewable window named Julia";

  // The window shows each pass as it comes; only after the 64th is it the
  // finished image, pixel for pixel: the golden image of the Linux tests.
  const std::vector<CColor> golden = ComputeFinishedImage();
  ASSERT_EQ(Sha256Hex(golden.data(), golden.size() * sizeof(CColor)),
            kFinishedFrameSha256);
  EXPECT_TRUE(
      WaitUntilShown([&] { return CaptureWindowRgb(wine_.display(), window); },
                     [&] { return viewer_.Running(); }));

  const ChildResult result = Close(window);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
}

// SDL gives its window class the executable's first icon, which Wine hands
// on to the X window.
TEST_F(WineWindowTest, WindowHasTheProjectsIcon) {
  const Window window = StartAndFindWindow("julia-viewer.exe");
  ASSERT_NE(window, None) << "not one viewable window named Julia";
  const std::vector<unsigned long> want = ProjectIcon32();
  ASSERT_EQ(want.size(), 2u + 32 * 32) << "cannot read " << JULIA_ICON_32;
  const std::vector<std::vector<unsigned long>> icons =
      NetWmIcons(wine_.display(), window);
  const auto same_size = std::find_if(
      icons.begin(), icons.end(),
      [](const std::vector<unsigned long>& icon) { return icon[0] == 32; });
  ASSERT_NE(same_size, icons.end())
      << "_NET_WM_ICON has " << icons.size() << " pictures, none 32 x 32";
  const auto wrong =
      std::mismatch(want.begin(), want.end(), same_size->begin());
  EXPECT_TRUE(wrong.first == want.end())
      << "the 32 x 32 picture's word " << wrong.first - want.begin() << " is 0x"
      << std::hex << *wrong.second << " instead of 0x" << *wrong.first;
  Close(window);
}

TEST_F(WineWindowTest, UnknownVideoDriverIsReportedWithStatusOne) {
  const ChildResult result =
      wine_.Wine({std::string(JULIA_UNPACKED) + "/julia-viewer.exe"},
                 {"SDL_VIDEODRIVER=nosuch"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  std::string out = result.out;
  out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  EXPECT_EQ(out, "Error in CSDL::Init : nosuch not available\n");
}

// The windowless twin, started from the desktop, has no console to say it on:
// the same line shows in a message box titled "Julia", and the program ends
// with status 1 once the box is closed.
TEST_F(WineWindowTest, TwinReportsAFailureInAMessageBox) {
  const Window box =
      StartAndFindWindow("julia-viewerw.exe", {"SDL_VIDEODRIVER=nosuch"});
  ASSERT_NE(box, None) << "no message box titled Julia";
  EXPECT_TRUE(viewer_.Running()) << "ended before its message box was closed";
  const ChildResult result = Close(box);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  // Under Wine, standard output still reaches the pipe it was started with.
  EXPECT_EQ(result.out, "Error in CSDL::Init : nosuch not available\n");
}

}  // namespace
