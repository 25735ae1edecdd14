#ifndef JULIA_TESTS_SUPPORT_JULIA_IMAGE_H_
#define JULIA_TESTS_SUPPORT_JULIA_IMAGE_H_

#include <vector>

#include "display/color.h"

// Gives the global screen a 640 x 480 buffer of its own, every byte `fill`,
// without SDL, so drawing code can run and be read back in memory.
void GiveScreenBuffer(unsigned char fill);
void TakeScreenBuffer();

// The finished image as the program computes it: the palette built, the 64
// passes drawn in Bayer order into a buffer like the screen's.
std::vector<CColor> ComputeFinishedImage();

#endif  // JULIA_TESTS_SUPPORT_JULIA_IMAGE_H_
