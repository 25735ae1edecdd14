#ifndef JULIA_VIEWER_JULIA_PASS_H_
#define JULIA_VIEWER_JULIA_PASS_H_

#include "display/color.h"

// The image: the Julia set of z -> z*z + c, c = -0.70176 - 0.3842i, over a
// 640 x 480 view with 4/640 per pixel on both axes, centred on 0 at pixel
// (320, 240), imaginary part growing downward.
constexpr int kJuliaWidth = 640;
constexpr int kJuliaHeight = 480;

// Highest step count; a pixel that reaches it is drawn opaque black.
constexpr int kJuliaStepLimit = 256;

// Distance between the pixels of one pass, in x and in y.
constexpr int kPassStride = 8;

// Number of steps of z -> z*z + c from pixel (x, y)'s starting point until
// |z| first exceeds 4, or kJuliaStepLimit if it never does within the limit.
int JuliaEscapeSteps(int x, int y);

// Computes the pixels (x0 + 8a, y0 + 8b) of the image, a in 0..79, b in 0..59,
// rows first, and stores each pixel's colour, palette[steps] or opaque black at
// the step limit, in the global screen. x0 and y0 are in 0..7; palette holds
// 256 entries. Reads nothing from the screen and presents nothing.
void RenderJuliaPass(int x0, int y0, const CColor* palette);

#endif  // JULIA_VIEWER_JULIA_PASS_H_
