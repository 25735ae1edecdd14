// Every SDL wrapper that can fail reports with one exact line on standard
// output and status 1. Each case runs in a child process against real SDL,
// provoked the way SDL itself fails: invalid handles, an unknown video driver,
// a driver with no accelerated renderer, an impossible size.

#include "display/sdl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "support/child_process.h"

namespace {

// One wrapper call made to fail. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores; expected_line must equal the whole output,
// newline included.
struct FailureCase {
  const char* name;
  std::function<void()> call;
  const char* expected_line;
};

// Calls SDL directly, not through the wrapper under test: a failure here ends with 98 and no line,
// which cannot be taken for the reported status 1.
void StartVideo() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) std::exit(98);
}

const FailureCase kFailures[] = {
    {"Init",
     [] {
       // Changes only the child's environment, so the other cases still see the usual driver.
       setenv("SDL_VIDEODRIVER", "nosuch", 1);
       sdl.Init(SDL_INIT_VIDEO);
     },
     "Error in CSDL::Init : nosuch not available\n"},
    {"CreateWindow",
     [] {
       StartVideo();
       sdl.CreateWindow("Julia", 0, 0, 100000, 480, SDL_WINDOW_SHOWN);
     },
     "Error in CSDL::CreateWindow : Window is too large.\n"},
    {"CreateRenderer",
     [] {
       // SDL picks its driver while it starts, so the variable has to be set first.
       setenv("SDL_VIDEODRIVER", "dummy", 1);
       StartVideo();
       SDL_Window* window = SDL_CreateWindow("Julia", 0, 0, 640, 480, 0);
       if (window == nullptr) std::exit(97);
       sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
     },
     "Error in CSDL::CreateRenderer : Couldn't find matching render driver\n"},
    {"SetRenderDrawColor", [] { sdl.SetRenderDrawColor(nullptr, 1, 2, 3, 4); },
     "Error in CSDL::SetRenderDrawColor : Parameter 'renderer' is invalid\n"},
    {"RenderClear", [] { sdl.RenderClear(nullptr); },
     "Error in CSDL::RenderClear : Parameter 'renderer' is invalid\n"},
    {"CreateTexture",
     [] {
       // The null renderer alone is enough to be refused, so this case starts no video.
       sdl.CreateTexture(nullptr, SDL_PIXELFORMAT_ARGB8888,
                         SDL_TEXTUREACCESS_STATIC, 640, 480);
     },
     "Error in CSDL::CreateTexture : Parameter 'renderer' is invalid\n"},
    {"UpdateTexture",
     [] {
       // A real buffer and a pitch above zero leave the texture as the only bad argument.
       static char pixels[16];
       sdl.UpdateTexture(nullptr, nullptr, pixels, 4);
     },
     "Error in CSDL::UpdateTexture : Parameter 'texture' is invalid\n"},
    {"RenderCopy", [] { sdl.RenderCopy(nullptr, nullptr, nullptr, nullptr); },
     "Error in CSDL::RenderCopy : Parameter 'renderer' is invalid\n"},
};

class SdlFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(SdlFailureTest, PrintsOneLineAndExitsWithStatusOne) {
  // The wrapper ends its process on failure, so the call must run in a child for the test to go
  // on.
  const ChildResult result = RunInChild(GetParam().call);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, GetParam().expected_line);
}

INSTANTIATE_TEST_SUITE_P(EveryTestedWrapper, SdlFailureTest,
                         testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           // Each case then shows up by its wrapper, as in
                           // EveryTestedWrapper/SdlFailureTest.PrintsOneLineAndExitsWithStatusOne/RenderClear.
                           return std::string(info.param.name);
                         });

// The untested wrappers pass SDL's result back and never report, even when
// SDL refuses them.
TEST(SdlTest, UntestedWrappersNeverReport) {
  const ChildResult result = RunInChild([] {
    StartVideo();
    SDL_Event event;
    // An empty queue is the normal case, not a failure.
    while (SDL_PollEvent(&event) != 0) {
    }
    // The child ends with 99 if the function returns, so 96 here and 1 from a reporting wrapper
    // both stand out.
    if (sdl.PollEvent(&event) != 0) std::exit(96);
    sdl.RenderPresent(nullptr);
    sdl.DestroyTexture(nullptr);
    sdl.DestroyRenderer(nullptr);
    sdl.DestroyWindow(nullptr);
    sdl.Delay(0);
    // Quit comes last because it shuts SDL down under the other calls.
    sdl.Quit();
  });
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 99) << "the calls should all have returned";
  EXPECT_EQ(result.out, "");
}

TEST(SdlTest, TestedWrappersReturnWhatSdlGaveOnSuccess) {
  const ChildResult result = RunInChild([] {
    if (sdl.Init(SDL_INIT_VIDEO) != 0) std::exit(95);
    SDL_Window* window = sdl.CreateWindow("Julia", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 64, 48, 0);
    SDL_Renderer* renderer =
        sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_Texture* texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, 64, 48);
    static Uint32 pixels[64 * 48];
    // A single | runs all four calls, where || would stop at the first failure. C++ leaves their
    // order open, and none needs another's result. Any nonzero status remains in the combined
    // value.
    const int status = sdl.SetRenderDrawColor(renderer, 1, 2, 3, 255) |
                       sdl.RenderClear(renderer) |
                       sdl.UpdateTexture(texture, nullptr, pixels, 64 * 4) |
                       sdl.RenderCopy(renderer, texture, nullptr, nullptr);
    if (window == nullptr || renderer == nullptr || texture == nullptr ||
        status != 0) {
      std::exit(94);
    }
  });
  EXPECT_EQ(result.status, 99);
  EXPECT_EQ(result.out, "");
}

}  // namespace
