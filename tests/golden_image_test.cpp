// The rule by which every display's test decides that a window shows the
// finished image, against the frames the program really draws: the screen
// cleared to opaque black, then the whole buffer after each pass, computed
// here in memory. Captures are counted, not timed: a wrong picture must fail
// at the first complete capture, an unfinished one must be taken again.

#include "support/golden_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/julia_image.h"
#include "viewer/julia_pass.h"
#include "viewer/refinement.h"

namespace {

// The picture a window shows after `passes` passes, as FinishedImageRgb.
std::vector<uint32_t> FrameAfter(int passes) {
  return PictureOf(ComputeImageAfter(passes));
}

TEST(GoldenImageTest, OnlyTheLastFrameIsComplete) {
  const std::vector<uint32_t> finished = FrameAfter(kPassCount);
  ASSERT_EQ(finished, FinishedImageRgb());
  std::vector<uint32_t> torn = FrameAfter(kPassCount - 1);
  // The upper half of the last frame over the lower half of the one before.
  std::copy(finished.begin(), finished.begin() + finished.size() / 2,
            torn.begin());
  std::vector<uint32_t> wrong = finished;
  wrong[5 * kJuliaWidth + 3] = 0x010203;
  struct Case {
    const char* what;
    std::vector<uint32_t> picture;
    bool complete;
  };
  const Case cases[] = {
      {"nothing read", {}, false},
      {"the cleared screen", FrameAfter(0), false},
      {"after 1 pass", FrameAfter(1), false},
      {"after 63 passes", FrameAfter(kPassCount - 1), false},
      {"torn between the last two frames", torn, false},
      {"the finished image", finished, true},
      {"the finished image, one pixel wrong", wrong, true},
      {"a window of another size", std::vector<uint32_t>(100, 0xffffff), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsComplete(c.picture), c.complete) << c.what;
  }
}

TEST(GoldenImageTest, WaitUntilShownRetakesUnfinishedPicturesAndFailsAtOnce) {
  const std::vector<uint32_t> unfinished = FrameAfter(kPassCount - 1);
  std::vector<uint32_t> wrong = FinishedImageRgb();
  wrong[5 * kJuliaWidth + 3] = 0x010203;
  struct Case {
    const char* what;
    // What the window shows, one capture after the other; the last stays.
    std::vector<std::vector<uint32_t>> captures;
    bool running;
    bool shown;
    size_t taken;  // captures taken before the answer
    std::string message;
  };
  const Case cases[] = {
      {"the finished image at once", {FinishedImageRgb()}, true, true, 1, ""},
      {"the finished image after three unfinished pictures",
       {{}, FrameAfter(1), unfinished, FinishedImageRgb()},
       true,
       true,
       4,
       ""},
      {"a wrong image after an unfinished one",
       {unfinished, wrong},
       true,
       false,
       2,
       "1 pixels differ; the first, (3, 5), is 0x10203 instead of 0xfb311a"},
      {"an unfinished picture from a program that ended",
       {unfinished},
       false,
       false,
       1,
       "(the program had ended)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t taken = 0;
    const testing::AssertionResult result = WaitUntilShown(
        [&] {
          const size_t next = std::min(taken, c.captures.size() - 1);
          ++taken;
          return c.captures[next];
        },
        [&] { return c.running; });
    EXPECT_EQ(static_cast<bool>(result), c.shown) << result.message();
    EXPECT_EQ(taken, c.taken);
    EXPECT_NE(std::string(result.message()).find(c.message), std::string::npos)
        << result.message();
  }
}

TEST(GoldenImageTest, AnExpectedPictureThatCannotBeToldFromAnUnfinishedFails) {
  size_t taken = 0;
  const testing::AssertionResult result = WaitUntilShown(
      [&] {
        ++taken;
        return FinishedImageRgb();
      },
      nullptr, FrameAfter(kPassCount - 1));
  EXPECT_FALSE(result);
  EXPECT_EQ(taken, 0u);
}

}  // namespace
