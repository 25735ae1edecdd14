// The finished frame of the real program against the golden hash. The image
// builds run only this test, with the compilers and optimisation levels that
// could change the floating-point results; the program must draw the same
// bytes with every one of them.

#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"
#include "support/julia_image.h"

namespace {

TEST(FinishedImageTest, LastUploadHasTheGoldenHash) {
  const std::string dir = MakeTempDir();
  const std::string dump = dir + "/last.raw";
  // The quit request comes during the last pass's sleep: all 64 uploads are
  // made, the 64th holds the finished image.
  const ChildResult result =
      RunProgram(JULIA_BINARY, {},
                 {std::string("LD_PRELOAD=") + SDL_SPY_LIBRARY,
                  "JULIA_SPY_NO_DELAY=1", "JULIA_SPY_QUIT_AT_POLL=64",
                  "JULIA_SPY_DUMP_AT_UPDATE=64", "JULIA_SPY_DUMP=" + dump,
                  "SDL_VIDEODRIVER=offscreen", "DISPLAY=", "WAYLAND_DISPLAY="});
  const std::string image = ReadFile(dump);
  RemoveTempDir(dir);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  ASSERT_EQ(image.size(), 640u * 480u * 4u);
  EXPECT_EQ(Fnv1aHex(image.data(), image.size()), "ae9e6f84e854ab37");
}

}  // namespace
