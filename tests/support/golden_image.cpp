/*
 * Converts drawn images to display words and judges captured windows against them. WaitUntilShown
 * polls a capture until IsComplete accepts it, then leaves the verdict and the failure text to
 * ImageDifference. The finished image is computed on first use and kept for later calls.
 */
#include "support/golden_image.h"

#include <sstream>

#include "support/julia_image.h"
#include "viewer/julia_pass.h"
#include "viewer/refinement.h"

namespace {

constexpr uint32_t kBlack = 0x000000;

}  // namespace

std::vector<uint32_t> PictureOf(const std::vector<CColor>& image) {
  std::vector<uint32_t> words;
  words.reserve(image.size());
  for (const CColor& c : image) {
    // Alpha is dropped: r 0x12, g 0x34, b 0x56 becomes 0x123456.
    words.push_back(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
  }
  return words;
}

const std::vector<uint32_t>& FinishedImageRgb() {
  static const std::vector<uint32_t> rgb = PictureOf(ComputeFinishedImage());
  return rgb;
}

bool IsComplete(const std::vector<uint32_t>& shown) {
  // An empty capture ends here too, and the size check keeps the indexing below in bounds.
  if (shown.size() != static_cast<size_t>(kJuliaWidth) * kJuliaHeight) {
    return false;
  }
  // A cell number is row * kPassStride + column: with a stride of 8, cell 56 starts the lattice at
  // x 0, y 7.
  const int cell = BayerCellOfPass(kPassCount - 1);
  for (int y = cell / kPassStride; y < kJuliaHeight; y += kPassStride) {
    for (int x = cell % kPassStride; x < kJuliaWidth; x += kPassStride) {
      if (shown[static_cast<size_t>(y) * kJuliaWidth + x] == kBlack) {
        return false;
      }
    }
  }
  return true;
}

std::string ImageDifference(const std::vector<uint32_t>& shown,
                            const std::vector<uint32_t>& expected) {
  if (shown.size() != expected.size()) {
    return std::to_string(shown.size()) + " pixels instead of " +
           std::to_string(expected.size());
  }
  long wrong = 0;
  size_t first = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    // The count goes up only on a mismatch, and only the first one finds it at zero and sets the
    // index.
    if (shown[i] != expected[i] && wrong++ == 0) first = i;
  }
  if (wrong == 0) return "";
  std::ostringstream what;
  // In a picture 640 wide, index 645 is (5, 1). std::hex comes after the coordinates, so they stay
  // decimal.
  what << wrong << " pixels differ; the first, (" << first % kJuliaWidth << ", "
       << first / kJuliaWidth << "), is 0x" << std::hex << shown[first]
       << " instead of 0x" << expected[first];
  return what.str();
}

testing::AssertionResult WaitUntilShown(const CaptureFunction& capture,
                                        const std::function<bool()>& running,
                                        const std::vector<uint32_t>& expected,
                                        std::chrono::milliseconds patience) {
  if (!IsComplete(expected)) {
    return testing::AssertionFailure()
           << "the expected picture has black in the last pass's lattice, so "
              "it cannot be told from an unfinished one";
  }
  std::vector<uint32_t> shown;
  bool ended = false;
  const bool complete = WaitUntil(patience, [&] {
    shown = capture();
    if (IsComplete(shown)) return true;
    // Asked only after an incomplete capture, so a complete picture counts even if the program
    // ends right after it. Ending also stops the wait with true, which is why `ended` is tested
    // separately below.
    ended = running && !running();
    return ended;
  });
  const std::string difference = ImageDifference(shown, expected);
  if (complete && !ended && difference.empty()) {
    return testing::AssertionSuccess();
  }
  testing::AssertionResult failure = testing::AssertionFailure();
  if (shown.empty()) {
    failure << "the window could not be read";
  } else {
    failure << difference;
  }
  if (ended) {
    failure << " (the program had ended)";
  } else if (!complete) {
    failure << " (no complete picture within the patience)";
  }
  return failure;
}
