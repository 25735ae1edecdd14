// The finished frame of the real program against the golden hash. The image
// builds run only this test, with the compilers and optimisation levels that
// could change the floating-point results; the program must draw the same
// bytes with every one of them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/goldens.h"
#include "support/spy_env.h"
#include "support/temp_dir.h"
#include "support/viewer_process.h"

namespace {

class FinishedImageTest : public testing::Test {
 protected:
  // Runs julia-viewer until its 64th upload, which holds the finished image,
  // and returns that frame's bytes, as they are in Path("last.raw").
  std::string FinishedFrame() {
    SpyOptions spy;
    // The quit request comes during the last pass's sleep: all 64 uploads
    // are made.
    spy.quit_at_poll = 64;
    spy.dump_at_update = 64;
    spy.dump = dir_.Path("last.raw");
    const ChildResult result = RunViewer(spy);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    return ReadFile(spy.dump);
  }

  TempDir dir_;
};

TEST_F(FinishedImageTest, LastUploadHasTheGoldenHash) {
  const std::string image = FinishedFrame();
  ASSERT_EQ(image.size(), 640u * 480u * 4u);
  EXPECT_EQ(Sha256Hex(image.data(), image.size()), kFinishedFrameSha256);
}

// Scripts check a frame by naming it as in goldens.sha256 and handing the
// file to sha256sum --check: the golden frame passes, one bit off fails, and
// a frame not there fails rather than passing unchecked.
TEST_F(FinishedImageTest, Sha256sumChecksFramesAgainstTheGoldensFile) {
  const std::string image = FinishedFrame();
  ASSERT_EQ(image.size(), 640u * 480u * 4u);
  struct Case {
    const char* what;
    std::string frame;  // written as finished.raw; "" for no file
    int status;
  };
  std::string changed = image;
  // One bit of one pixel's blue, in the middle of the frame.
  changed[4 * (240 * 640 + 320)] ^= 1;
  const Case cases[] = {
      {"the golden frame", image, 0},
      {"one bit changed", changed, 1},
      {"no frame", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir frames;
    if (!c.frame.empty()) {
      std::ofstream(frames.Path("finished.raw"), std::ios::binary) << c.frame;
    }
    const ChildResult result = RunHostProgram(
        "sh",
        {"-c",
         "cd \"$0\" && exec sha256sum --check --strict --ignore-missing \"$1\"",
         frames.path(), JULIA_GOLDENS},
        {});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, c.status) << result.out;
  }
}

}  // namespace
