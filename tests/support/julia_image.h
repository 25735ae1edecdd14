#ifndef JULIA_TESTS_SUPPORT_JULIA_IMAGE_H_
#define JULIA_TESTS_SUPPORT_JULIA_IMAGE_H_

#include <vector>

#include "display/color.h"

// Gives the global screen a 640 x 480 buffer of its own, every byte `fill`,
// without SDL, so drawing code can run and be read back in memory.
void GiveScreenBuffer(unsigned char fill);
void TakeScreenBuffer();

// The image as the program has drawn it after its first `passes` passes: the
// palette built, the buffer cleared to opaque black, the passes drawn in
// Bayer order.
std::vector<CColor> ComputeImageAfter(int passes);

// The finished image: ComputeImageAfter all 64 passes.
std::vector<CColor> ComputeFinishedImage();

#endif  // JULIA_TESTS_SUPPORT_JULIA_IMAGE_H_
