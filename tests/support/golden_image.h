#ifndef JULIA_TESTS_SUPPORT_GOLDEN_IMAGE_H_
#define JULIA_TESTS_SUPPORT_GOLDEN_IMAGE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/color.h"
#include "support/child_process.h"

// The finished image as a display shows it, and the one rule by which every
// display's test decides that its window shows it.
//
// A picture is 640 x 480 words 0xRRGGBB, top row first, as the screen
// captures of Xlib, grim and Wine's X windows are read back.
//
// A picture is complete once the program will draw nothing more over it.
// Every display judges that the same way, from what the program draws: it
// clears the screen to opaque black, each upload is the whole buffer after
// one more pass, and the last pass fills the lattice at (0, 7) of every
// 8 x 8 block. So until the last frame is shown every pixel of that lattice
// is black, and from then on none is, as the finished image has no black
// pixel there (WaitUntilShown checks that of the picture it expects). A
// picture that shows some but not all of that lattice (a capture torn
// between two frames, a window's contents before the program first drew) is
// not complete either.

// An image the program drew (julia_image.h) as a display shows it.
std::vector<uint32_t> PictureOf(const std::vector<CColor>& image);

// The finished image: the 64 passes drawn in Bayer order. Computed once.
const std::vector<uint32_t>& FinishedImageRgb();

// True once `shown` is complete, as above.
bool IsComplete(const std::vector<uint32_t>& shown);

// How `shown` differs from `expected`: "" where it does not, otherwise how
// many pixels differ and the first of them.
std::string ImageDifference(const std::vector<uint32_t>& shown,
                            const std::vector<uint32_t>& expected);

// Takes `capture` again and again while the picture it returns is not
// complete (an empty one, for a window that cannot be read yet, is not
// either); then succeeds if that picture is `expected`, and fails at once,
// saying how it differs, if it is not. Fails as well, saying how the last
// picture taken differs, once `running` (when given) says the program has
// ended, or after `patience`: only a hang gets that far. Fails at once if
// `expected` is not complete itself, as no picture could be told from an
// unfinished one then.
using CaptureFunction = std::function<std::vector<uint32_t>()>;
testing::AssertionResult WaitUntilShown(
    const CaptureFunction& capture,
    const std::function<bool()>& running = nullptr,
    const std::vector<uint32_t>& expected = FinishedImageRgb(),
    std::chrono::milliseconds patience = kPatience);

#endif  // JULIA_TESTS_SUPPORT_GOLDEN_IMAGE_H_
