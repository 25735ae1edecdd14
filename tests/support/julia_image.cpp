/*
 * Runs the viewer's own drawing code on a heap buffer lent to the global screen, then copies the
 * pixels out. As the screen is shared, calls must not overlap, and each buffer given must be taken
 * back before the next.
 */
#include "support/julia_image.h"

#include <cstring>

#include "display/screen.h"
#include "viewer/julia_pass.h"
#include "viewer/palette.h"
#include "viewer/refinement.h"

void GiveScreenBuffer(unsigned char fill) {
  screen.width = kJuliaWidth;
  screen.height = kJuliaHeight;
  screen.pixels = new CColor[kJuliaWidth * kJuliaHeight];
  std::memset(static_cast<void*>(screen.pixels), fill,
              sizeof(CColor) * kJuliaWidth * kJuliaHeight);
}

void TakeScreenBuffer() {
  delete[] screen.pixels;
  screen.pixels = nullptr;
}

std::vector<CColor> ComputeImageAfter(int passes) {
  CColor palette[kPaletteSize];
  BuildPalette(palette);
  GiveScreenBuffer(0);
  screen.Clear(CColor(0, 0, 0, 255));
  for (int pass = 0; pass < passes; ++pass) {
    RenderRefinementPass(pass, palette);
  }
  // Copied before TakeScreenBuffer frees the pixels.
  std::vector<CColor> image(screen.pixels,
                            screen.pixels + kJuliaWidth * kJuliaHeight);
  TakeScreenBuffer();
  return image;
}

std::vector<CColor> ComputeFinishedImage() {
  return ComputeImageAfter(kPassCount);
}
