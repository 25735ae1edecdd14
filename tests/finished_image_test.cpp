// The finished frame of the real program against the golden hash. The image
// builds run only this test, with the compilers and optimisation levels that
// could change the floating-point results; the program must draw the same
// bytes with every one of them. frame_hash, which scripts check frames with,
// is held to the same golden here.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/goldens.h"
#include "support/spy_env.h"
#include "support/temp_dir.h"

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
    const ChildResult result =
        RunProgram(JULIA_BINARY, {}, SpyEnvironment(spy));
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
  EXPECT_EQ(Fnv1aHex(image.data(), image.size()), kFinishedFrameFnv1a);
}

TEST_F(FinishedImageTest, FrameHashPassesTheGoldenFrameOnly) {
  std::string image = FinishedFrame();
  ASSERT_EQ(image.size(), 640u * 480u * 4u);
  // One bit of one pixel's blue changed, in the middle of the frame.
  image[4 * (240 * 640 + 320)] ^= 1;
  std::ofstream(dir_.Path("changed.raw"), std::ios::binary) << image;

  const std::string golden_line = std::string(kFinishedFrameFnv1a) + "\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    bool prints_golden;
  };
  const Case cases[] = {
      {{dir_.Path("last.raw")}, 0, true},
      {{"--expect", "finished", dir_.Path("last.raw")}, 0, true},
      {{"--expect", "all-frames", dir_.Path("last.raw")}, 1, true},
      {{"--expect", "finished", dir_.Path("changed.raw")}, 1, false},
      {{dir_.Path("changed.raw")}, 0, false},
      {{"--expect", "finished", dir_.Path("absent.raw")}, 2, false},
      {{"--expect", "nothing", dir_.Path("last.raw")}, 2, false},
  };
  for (const Case& c : cases) {
    std::string call;
    for (const std::string& arg : c.args) call += " " + arg;
    SCOPED_TRACE("frame_hash" + call);
    const ChildResult result = RunProgram(FRAME_HASH, c.args, {});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, c.status);
    if (c.prints_golden) {
      EXPECT_EQ(result.out, golden_line);
    } else if (c.status == 2) {
      EXPECT_EQ(result.out, "") << "no hash without a file to hash";
    } else {
      EXPECT_EQ(result.out.size(), golden_line.size());
      EXPECT_NE(result.out, golden_line);
    }
  }
}

}  // namespace
