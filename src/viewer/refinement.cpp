/*
 * Looks up each pass number in the Bayer matrix and uses the cell's column and row as the offset
 * of a lattice with stride 8, so the 64 passes together compute every pixel once.
 */
#include "viewer/refinement.h"

#include <cstdlib>

#include "display/screen.h"
#include "viewer/events.h"
#include "viewer/julia_pass.h"
#include "viewer/palette.h"

const Uint8 kBayer8x8[kPassCount] = {
    0,  32, 8,  40, 2,  34, 10, 42,  //
    48, 16, 56, 24, 50, 18, 58, 26,  //
    12, 44, 4,  36, 14, 46, 6,  38,  //
    60, 28, 52, 20, 62, 30, 54, 22,  //
    3,  35, 11, 43, 1,  33, 9,  41,  //
    51, 19, 59, 27, 49, 17, 57, 25,  //
    15, 47, 7,  39, 13, 45, 5,  37,  //
    63, 31, 55, 23, 61, 29, 53, 21,  //
};

int BayerCellOfPass(int pass) {
  // The search ends because each of 0..63 is in the table; pass must lie in that range.
  int cell = 0;
  while (kBayer8x8[cell] != pass) ++cell;
  return cell;
}

void RenderRefinementPass(int pass, const CColor* palette) {
  // Pass 1 is in cell 36, so its lattice starts at x = 4, y = 4.
  const int cell = BayerCellOfPass(pass);
  RenderJuliaPass(cell % kPassStride, cell / kPassStride, palette);
}

void RunRefinement() {
  static CColor palette[kPaletteSize];
  BuildPalette(palette);
  for (int pass = 0; pass < kPassCount; ++pass) {
    RenderRefinementPass(pass, palette);
    screen.Update();
    events.Delay(50);
    events.Poll();
    // Leaving at once, without closing the screen, is the quickest answer to
    // a closed window; the operating system reclaims the rest.
    if (events.QuitRequested()) std::exit(0);
  }
}
