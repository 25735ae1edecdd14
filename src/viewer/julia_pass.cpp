#include "viewer/julia_pass.h"

#include "display/screen.h"
#include "viewer/complex.h"

int JuliaEscapeSteps(int x, int y) {
  // Subtract the centre, multiply by 4, divide by 640: both axes divide by
  // the width, so pixels are square.
  CComplex z((x - 320) * 4.0 / 640, (y - 240) * 4.0 / 640);
  const CComplex c(-0.70176, -0.3842);
  int steps = 0;
  // A Norm that is not a number fails the test and ends the orbit too.
  while (z.Norm() <= 16 && steps < kJuliaStepLimit) {
    ++steps;
    z = z * z + c;
  }
  return steps;
}

void RenderJuliaPass(int x0, int y0, const CColor* palette) {
  for (int y = y0; y < y0 + kJuliaHeight; y += kPassStride) {
    for (int x = x0; x < x0 + kJuliaWidth; x += kPassStride) {
      const int steps = JuliaEscapeSteps(x, y);
      const CColor colour =
          steps == kJuliaStepLimit ? CColor(0, 0, 0, 255) : palette[steps];
      screen.SetPixel(x, y, colour);
    }
  }
}
