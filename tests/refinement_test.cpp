/*
 * Checks the order in which the 64 passes fill the view. BayerCellOfPass turns a pass number into
 * a cell of the 8 by 8 table, and that cell gives the offset at which the pass starts its lattice.
 * The first two tests fix the table and this lookup; the last draws all passes into the lent
 * screen buffer and counts the writes.
 */
#include "viewer/refinement.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/screen.h"
#include "support/julia_image.h"
#include "viewer/julia_pass.h"
#include "viewer/palette.h"

namespace {

TEST(RefinementTest, BayerTableIsAPermutationOf0To63) {
  std::vector<int> seen(kPassCount, 0);
  for (Uint8 value : kBayer8x8) {
    // Checked before the value is used as an index, where 64 or more would write past the end of
    // seen.
    ASSERT_LT(value, kPassCount);
    ++seen[value];
  }
  for (int pass = 0; pass < kPassCount; ++pass) {
    EXPECT_EQ(seen[pass], 1) << "pass " << pass;
    EXPECT_EQ(kBayer8x8[BayerCellOfPass(pass)], pass);
  }
}

TEST(RefinementTest, PassPositionsFollowTheBayerOrder) {
  struct Position {
    int pass, x0, y0;
  };
  const Position positions[] = {
      {0, 0, 0},  {1, 4, 4},  {2, 4, 0},  {3, 0, 4},  {4, 2, 2},  {5, 6, 6},
      {6, 6, 2},  {7, 2, 6},  {8, 2, 0},  {9, 6, 4},  {10, 6, 0}, {11, 2, 4},
      {12, 0, 2}, {13, 4, 6}, {14, 4, 2}, {15, 0, 6}, {16, 1, 1}, {17, 5, 5},
      {18, 5, 1}, {19, 1, 5}, {60, 0, 3}, {61, 4, 7}, {62, 4, 3}, {63, 0, 7},
  };
  for (const Position& p : positions) {
    // Cells are numbered row by row: pass 6 lies in cell 22, so x0 = 22 % 8 = 6 and y0 = 22 / 8 =
    // 2.
    const int cell = BayerCellOfPass(p.pass);
    EXPECT_EQ(cell % 8, p.x0) << "pass " << p.pass;
    EXPECT_EQ(cell / 8, p.y0) << "pass " << p.pass;
  }
}

TEST(RefinementTest, PassesFillInEvenlyAndWriteEveryPixelOnce) {
  CColor palette[kPaletteSize];
  BuildPalette(palette);
  // Before each pass every alpha byte is cleared; the pixels the pass writes
  // come back opaque and are counted, so a pixel written twice counts 2.
  GiveScreenBuffer(0);
  std::vector<int> writes(kJuliaWidth * kJuliaHeight, 0);
  for (int pass = 0; pass < kPassCount; ++pass) {
    for (int i = 0; i < kJuliaWidth * kJuliaHeight; ++i) {
      screen.pixels[i].a = 0;
    }
    RenderRefinementPass(pass, palette);
    for (int i = 0; i < kJuliaWidth * kJuliaHeight; ++i) {
      writes[i] += screen.pixels[i].a == 255;
    }
    // After passes 3 and 15 the computed pixels form regular grids of step
    // 4 and 2.
    if (pass == 3 || pass == 15) {
      // Four passes of 4800 pixels make 19200, a grid of 160 by 120; sixteen make 76800, or 320 by
      // 240.
      const int step = pass == 3 ? 4 : 2;
      for (int y = 0; y < kJuliaHeight; ++y) {
        for (int x = 0; x < kJuliaWidth; ++x) {
          ASSERT_EQ(writes[x + y * kJuliaWidth] == 1,
                    x % step == 0 && y % step == 0)
              << "after pass " << pass << " at (" << x << ", " << y << ")";
        }
      }
    }
  }
  TakeScreenBuffer();
  for (int i = 0; i < kJuliaWidth * kJuliaHeight; ++i) {
    ASSERT_EQ(writes[i], 1) << "pixel index " << i;
  }
}

}  // namespace
