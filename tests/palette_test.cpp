/*
 * Pins the colours BuildPalette writes: chosen rows against fixed bytes, the range and the
 * untouched alpha, then every entry against the same sine formula computed in double. Each test
 * builds its own palette, so they can run in any order.
 */
#include "viewer/palette.h"

#include <gtest/gtest.h>

namespace {

struct Row {
  int index;
  int r, g, b;
};

TEST(PaletteTest, TellingRows) {
  CColor palette[kPaletteSize];
  BuildPalette(palette);
  const Row rows[] = {
      {0, 250, 46, 30},    {1, 251, 49, 26},    {2, 252, 53, 22},
      {3, 253, 57, 19},    {4, 254, 61, 16},    {17, 252, 116, 0},
      {18, 251, 120, 1},   {64, 105, 255, 218}, {128, 25, 49, 44},
      {192, 243, 98, 203}, {255, 129, 245, 66},
  };
  for (const Row& row : rows) {
    const CColor c = palette[row.index];
    EXPECT_EQ(c.r, row.r) << "entry " << row.index;
    EXPECT_EQ(c.g, row.g) << "entry " << row.index;
    EXPECT_EQ(c.b, row.b) << "entry " << row.index;
  }
}

TEST(PaletteTest, WritesColourBytesAndLeavesAlphaAlone) {
  CColor palette[kPaletteSize];
  // A marker value, so that a write to alpha shows up.
  for (CColor& c : palette) c = CColor(0, 0, 0, 77);
  BuildPalette(palette);
  int smallest = 255, largest = 0;
  for (const CColor& c : palette) {
    EXPECT_EQ(c.a, 77);
    for (int byte : {c.r, c.g, c.b}) {
      smallest = std::min(smallest, byte);
      largest = std::max(largest, byte);
    }
  }
  // The sine waves swing over (nearly) the whole byte range.
  EXPECT_LE(smallest, 2);
  EXPECT_GE(largest, 254);
}

TEST(PaletteTest, SinglePrecisionAngleChangesNoByte) {
  // The palette's angle passes through single precision; the same rule
  // carried wholly in double gives the same bytes.
  CColor palette[kPaletteSize];
  BuildPalette(palette);
  for (int i = 0; i < kPaletteSize; ++i) {
    // Entry 0 worked through: t is about 1.2763, its sine 0.95694, and 128 * 0.95694 + 128 =
    // 250.49 is cut to 250, the red in the first row of TellingRows. The cast drops the fraction;
    // rounding instead would change bytes.
    const double t = (i * 6.283185307179586 / 256 + 0.9817477042468103) * 1.3;
    const double third = 2.0 * 3.14159265358979323846 / 3.0;
    EXPECT_EQ(palette[i].r, static_cast<int>(128 * std::sin(t) + 128)) << i;
    EXPECT_EQ(palette[i].g,
              static_cast<int>(128 * std::sin(1.1 * t - third) + 128))
        << i;
    EXPECT_EQ(palette[i].b,
              static_cast<int>(128 * std::sin(1.5 * t + third) + 128))
        << i;
  }
}

}  // namespace
