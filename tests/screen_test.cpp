// CScreen against real SDL on the offscreen driver. The SDL spy is linked
// into this test, ahead of SDL, so the calls the screen makes can be read
// back from its log.

#include "display/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/spy_log.h"
#include "support/temp_dir.h"

namespace {

// Set only inside a child process, in the last test, so the failure does not reach another test.
bool fail_nothrow_array_new = false;

}  // namespace

// The screen allocates its buffer with nothrow new[]; this stand-in lets a
// test make that allocation fail on purpose.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  // This replaces the operator for the whole program, so while the flag is set every nothrow new[]
  // fails, not just the screen's.
  if (fail_nothrow_array_new) return nullptr;
  // The same allocator as the ordinary new[], so delete[] matches it.
  try {
    // The ordinary new[] throws when memory runs out; the exception has to stop here, since
    // leaving a noexcept function would end the program.
    return ::operator new[](size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

// Gives each test a reset global screen and a spy log of its own. googletest builds a new fixture
// object for each test, and with it a new dir_, so a log holds only the calls of that test.
class ScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("JULIA_SPY_LOG", dir_.Path("spy.log").c_str(), 1);
    // The screen is a global shared by all tests, and Close leaves its pixels pointer as it was.
    // Without this reset the next test would begin with the old pointer.
    screen = CScreen();
  }
  void TearDown() override { unsetenv("JULIA_SPY_LOG"); }

  std::vector<std::string> Log() const {
    return ReadSpyLog(dir_.Path("spy.log"));
  }

  // What the renderer holds at pixel (x, y), as 0xAARRGGBB.
  static Uint32 RenderedPixel(int x, int y) {
    // Needs a live renderer, so it is called before Close. The pitch of 4 bytes is one row of one
    // pixel: the colour (250, 46, 30, 255) reads back as 0xFFFA2E1E.
    SDL_Rect rect = {x, y, 1, 1};
    Uint32 pixel = 0;
    EXPECT_EQ(SDL_RenderReadPixels(screen.renderer, &rect,
                                   SDL_PIXELFORMAT_ARGB8888, &pixel, 4),
              0)
        << SDL_GetError();
    return pixel;
  }

  TempDir dir_;
};

TEST_F(ScreenTest, InitOpensAShownWindowWithAnAcceleratedRenderer) {
  screen.Init("Julia", 640, 480);
  EXPECT_EQ(screen.width, 640);
  EXPECT_EQ(screen.height, 480);
  EXPECT_EQ(screen.pixels, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(screen.window), "Julia");
  int w = 0, h = 0;
  SDL_GetWindowSize(screen.window, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_TRUE(SDL_GetWindowFlags(screen.window) & SDL_WINDOW_SHOWN);
  SDL_RendererInfo info;
  ASSERT_EQ(SDL_GetRendererInfo(screen.renderer, &info), 0);
  EXPECT_TRUE(info.flags & SDL_RENDERER_ACCELERATED);
  // Close comes before the log is read, so the release calls are in it.
  screen.Close();

  const std::vector<std::string> expected = {
      spy::kInit,           spy::kCreateWindow,
      spy::kCreateRenderer, spy::kDestroyRenderer,
      spy::kDestroyWindow,  spy::kQuit,
  };
  EXPECT_EQ(Log(), expected) << "Close without a buffer touches no texture";
}

TEST_F(ScreenTest, NewBufferIsAllZeroAndCloseReleasesInReverseOrder) {
  screen.Init("Julia", 640, 480);
  screen.CreateBuffer();
  ASSERT_NE(screen.pixels, nullptr);
  Uint32 format = 0;
  int access = -1, w = 0, h = 0;
  ASSERT_EQ(SDL_QueryTexture(screen.texture, &format, &access, &w, &h), 0);
  EXPECT_EQ(format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
  EXPECT_EQ(access, SDL_TEXTUREACCESS_STATIC);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);

  // Transparent black, not opaque black: the caller clears when it wants that.
  const unsigned char* bytes =
      reinterpret_cast<const unsigned char*>(screen.pixels);
  size_t nonzero = 0;
  // Unsigned bytes cannot cancel out, so the sum is 0 only if all 1228800 bytes are 0.
  for (size_t i = 0; i < 640 * 480 * sizeof(CColor); ++i) nonzero += bytes[i];
  EXPECT_EQ(nonzero, 0u);

  // Kept only to compare addresses after Close; the memory behind it is not read again.
  CColor* const pixels = screen.pixels;
  screen.Close();
  EXPECT_EQ(screen.pixels, pixels) << "Close leaves the field as it was";
  EXPECT_EQ(TailFrom(Log(), "SDL_CreateTexture"),
            Joined({{spy::kCreateTexture}, spy::kClosing}));
}

TEST_F(ScreenTest, ClearWithBufferFillsEveryPixelAndLeavesTheRendererAlone) {
  screen.Init("Julia", 640, 480);
  screen.CreateBuffer();
  const CColor colour(250, 46, 30, 255);
  screen.Clear(colour);
  for (int i = 0; i < 640 * 480; ++i) {
    const CColor p = screen.pixels[i];
    ASSERT_TRUE(p.r == 250 && p.g == 46 && p.b == 30 && p.a == 255)
        << "pixel " << i;
  }
  screen.Close();
  EXPECT_TRUE(LinesStartingWith(Log(), "SDL_SetRenderDrawColor").empty());
  EXPECT_TRUE(LinesStartingWith(Log(), "SDL_RenderClear").empty());
}

TEST_F(ScreenTest, ClearWithoutBufferClearsTheRendererInRgbaOrder) {
  screen.Init("Julia", 640, 480);
  screen.Clear(CColor(250, 46, 30, 255));
  EXPECT_EQ(RenderedPixel(0, 0), 0xFFFA2E1Eu);
  EXPECT_EQ(RenderedPixel(639, 479), 0xFFFA2E1Eu);

  // Update without a buffer only presents what the renderer holds.
  screen.Update();
  screen.Close();
  const std::vector<std::string> log = Log();
  EXPECT_EQ(LinesStartingWith(log, "SDL_SetRenderDrawColor"),
            std::vector<std::string>{
                "SDL_SetRenderDrawColor renderer 250 46 30 255 -> 0"});
  EXPECT_EQ(LinesStartingWith(log, "SDL_RenderClear").size(), 1u);
  EXPECT_EQ(LinesStartingWith(log, "SDL_RenderPresent"),
            std::vector<std::string>{spy::kRenderPresent});
  EXPECT_TRUE(LinesStartingWith(log, "SDL_UpdateTexture").empty());
  EXPECT_TRUE(LinesStartingWith(log, "SDL_RenderCopy").empty());
}

TEST_F(ScreenTest, UpdateUploadsTheWholeBufferAndCopiesItOntoTheWindow) {
  screen.Init("Julia", 640, 480);
  screen.CreateBuffer();
  screen.Clear(CColor(0, 0, 0, 255));
  // The first and last pixels of the buffer, with one in the middle left black: an upload cut
  // short, shifted or flipped would miss one of them.
  screen.SetPixel(0, 0, CColor(250, 46, 30, 255));
  screen.SetPixel(639, 479, CColor(1, 2, 3, 255));
  screen.Update();
  // The offscreen driver keeps the presented frame readable.
  EXPECT_EQ(RenderedPixel(0, 0), 0xFFFA2E1Eu);
  EXPECT_EQ(RenderedPixel(639, 479), 0xFF010203u);
  EXPECT_EQ(RenderedPixel(320, 240), 0xFF000000u);
  screen.Close();
  EXPECT_EQ(TailFrom(Log(), "SDL_UpdateTexture"),
            Joined({spy::kShowFrame, spy::kClosing}));
}

TEST_F(ScreenTest, PixelsAreAddressedRowByRow) {
  // No window is opened: index arithmetic needs only the size and a buffer, here one the vector
  // owns.
  screen.width = 640;
  screen.height = 480;
  std::vector<CColor> buffer(640 * 480);
  screen.pixels = buffer.data();
  struct {
    int x, y, index;
  } const cases[] = {
      {0, 0, 0},   {1, 0, 1},          {639, 0, 639},
      {0, 1, 640}, {639, 479, 307199}, {320, 240, 153920},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(screen.PixelIndex(c.x, c.y), c.index);
    // The casts keep the low eight bits: x = 639 gives 127 and y = 479 gives 223.
    const CColor colour(static_cast<Uint8>(c.x), static_cast<Uint8>(c.y), 7,
                        255);
    screen.SetPixel(c.x, c.y, colour);
    // Read straight from the buffer, so a mistake shared by SetPixel and GetPixel cannot hide.
    EXPECT_EQ(buffer[c.index].r, colour.r);
    EXPECT_EQ(buffer[c.index].g, colour.g);
    const CColor back = screen.GetPixel(c.x, c.y);
    EXPECT_EQ(back.r, colour.r);
    EXPECT_EQ(back.g, colour.g);
    EXPECT_EQ(back.b, 7);
  }
  // The vector frees the buffer at the end of the test; the global screen must not keep pointing
  // to it.
  screen.pixels = nullptr;
}

TEST_F(ScreenTest, FailedBufferAllocationIsReportedLikeAnSdlFailure) {
  const ChildResult result = RunInChild([] {
    screen.Init("Julia", 640, 480);
    // Raised only after Init, so opening the window is not disturbed. CreateBuffer ends the
    // process when the allocation fails, which is why this runs in a child.
    fail_nothrow_array_new = true;
    screen.CreateBuffer();
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Error in CScreen::CreateBuffer : Out of memory\n");
  // The child inherits JULIA_SPY_LOG, so its calls are in this test's log.
  EXPECT_TRUE(LinesStartingWith(Log(), "SDL_Destroy").empty())
      << "nothing is released on the failure path";
}

}  // namespace
