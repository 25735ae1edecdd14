/*
 * Checks the Julia drawing from the inside out: the step count of a pixel, the colour that count
 * selects from the palette, then the pixels a single pass may write. JuliaEscapeSteps is the
 * reference for the image test, so the fixed counts tested first carry the later check. The
 * lattice test draws into the global screen's pixels, lent by GiveScreenBuffer before the pass and
 * given up through TakeScreenBuffer after it.
 */
#include "viewer/julia_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/screen.h"
#include "support/goldens.h"
#include "support/julia_image.h"
#include "viewer/palette.h"

namespace {

struct KnownPixel {
  int x, y;
  int steps;
};

TEST(JuliaPassTest, KnownEscapeTimes) {
  // The two pixels with 159 steps mirror each other through the centre: 640 - 241 = 399 and 480 -
  // 208 = 272.
  const KnownPixel pixels[] = {
      {0, 0, 1},      {100, 100, 2},   {160, 120, 4},   {320, 240, 17},
      {500, 300, 18}, {241, 208, 159}, {399, 272, 159},
  };
  for (const KnownPixel& p : pixels) {
    EXPECT_EQ(JuliaEscapeSteps(p.x, p.y), p.steps)
        << "pixel (" << p.x << ", " << p.y << ")";
  }
}

TEST(JuliaPassTest, WholeViewTakesOneTo159StepsAndIsPointSymmetric) {
  int fewest = kJuliaStepLimit, most = 0;
  long total = 0;
  for (int y = 0; y < kJuliaHeight; ++y) {
    for (int x = 0; x < kJuliaWidth; ++x) {
      const int steps = JuliaEscapeSteps(x, y);
      fewest = std::min(fewest, steps);
      most = std::max(most, steps);
      total += steps;
      // Row 0 and column 0 have no partner: x = 0 would mirror to 640, one past the last column.
      if (x >= 1 && y >= 1) {
        ASSERT_EQ(steps, JuliaEscapeSteps(640 - x, 480 - y))
            << "pixel (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(fewest, 1) << "entry 0 is never drawn";
  EXPECT_EQ(most, 159) << "no pixel reaches the step limit";
  // The sum, about 6.3 steps for each of the 307200 pixels, also catches a change that leaves both
  // extremes as they were.
  EXPECT_EQ(total, 1943782);
}

TEST(JuliaPassTest, FinishedImageUsesOnlyPaletteEntries1To159) {
  CColor palette[kPaletteSize];
  BuildPalette(palette);
  const std::vector<CColor> image = ComputeFinishedImage();
  for (int y = 0; y < kJuliaHeight; ++y) {
    for (int x = 0; x < kJuliaWidth; ++x) {
      const CColor got = image[x + y * kJuliaWidth];
      const CColor want = palette[JuliaEscapeSteps(x, y)];
      ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
          << "pixel (" << x << ", " << y << ")";
      // Black is what the cleared screen holds, so a finished pixel must not look like one still
      // to be drawn.
      ASSERT_FALSE(got.r == 0 && got.g == 0 && got.b == 0);
    }
  }
  const KnownPixel coloured[] = {{0, 0, 1}, {320, 240, 17}, {500, 300, 18}};
  const CColor expected[] = {CColor(251, 49, 26), CColor(252, 116, 0),
                             CColor(251, 120, 1)};
  for (int i = 0; i < 3; ++i) {
    const CColor got = image[coloured[i].x + coloured[i].y * kJuliaWidth];
    EXPECT_EQ(std::memcmp(&got, &expected[i], sizeof got), 0) << i;
  }
  // A golden of the whole image, in the byte order it is uploaded in.
  EXPECT_EQ(Sha256Hex(image.data(), image.size() * sizeof(CColor)),
            kFinishedFrameSha256);
}

// The pixels one pass writes, found by filling the buffer with a byte no
// colour uses and looking for what changed.
std::vector<bool> WrittenBy(int x0, int y0) {
  CColor palette[kPaletteSize];
  BuildPalette(palette);
  GiveScreenBuffer(0x5A);
  RenderJuliaPass(x0, y0, palette);
  std::vector<bool> written(kJuliaWidth * kJuliaHeight);
  for (int i = 0; i < kJuliaWidth * kJuliaHeight; ++i) {
    // Only alpha is looked at: a red, green or blue byte could be 0x5A by chance.
    written[i] = screen.pixels[i].a != 0x5A;
  }
  TakeScreenBuffer();
  return written;
}

TEST(JuliaPassTest, OnePassWritesExactlyItsLattice) {
  for (int start : {0, 7}) {
    const std::vector<bool> written = WrittenBy(start, start);
    int count = 0;
    for (int y = 0; y < kJuliaHeight; ++y) {
      for (int x = 0; x < kJuliaWidth; ++x) {
        const bool on_lattice = x % 8 == start && y % 8 == start;
        ASSERT_EQ(written[x + y * kJuliaWidth], on_lattice)
            << "pass (" << start << ", " << start << ") at (" << x << ", " << y
            << ")";
        count += on_lattice;
      }
    }
    EXPECT_EQ(count, 80 * 60);
  }
  // The last points of both lattices: pass (7, 7) ends on the very last pixel, index 307199, while
  // pass (0, 0) ends at (632, 472).
  EXPECT_TRUE(WrittenBy(7, 7)[639 + 479 * kJuliaWidth]);
  EXPECT_TRUE(WrittenBy(0, 0)[632 + 472 * kJuliaWidth]);
}

}  // namespace
