#ifndef JULIA_TESTS_SUPPORT_JULIA_IMAGE_H_
#define JULIA_TESTS_SUPPORT_JULIA_IMAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "display/color.h"

// Gives the global screen a 640 x 480 buffer of its own, every byte `fill`,
// without SDL, so drawing code can run and be read back in memory.
void GiveScreenBuffer(unsigned char fill);
void TakeScreenBuffer();

// The finished image as the program computes it: the palette built, the 64
// passes drawn in Bayer order into a buffer like the screen's.
std::vector<CColor> ComputeFinishedImage();

// The same image as a window shows it and CaptureWindowRgb reads it back:
// 0xRRGGBB per pixel, top row first. Computed once.
const std::vector<uint32_t>& FinishedImageRgb();

// How a 640 x 480 picture read back from a screen differs from `expected`,
// both as FinishedImageRgb gives it: "" where it does not, otherwise how many
// pixels differ and the first of them.
std::string ImageDifference(const std::vector<uint32_t>& shown,
                            const std::vector<uint32_t>& expected);

#endif  // JULIA_TESTS_SUPPORT_JULIA_IMAGE_H_
