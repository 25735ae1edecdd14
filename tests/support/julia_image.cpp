#include "support/julia_image.h"

#include <cstring>
#include <sstream>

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

std::vector<CColor> ComputeFinishedImage() {
  CColor palette[kPaletteSize];
  BuildPalette(palette);
  GiveScreenBuffer(0);
  for (int pass = 0; pass < kPassCount; ++pass) {
    RenderRefinementPass(pass, palette);
  }
  std::vector<CColor> image(screen.pixels,
                            screen.pixels + kJuliaWidth * kJuliaHeight);
  TakeScreenBuffer();
  return image;
}

const std::vector<uint32_t>& FinishedImageRgb() {
  static const std::vector<uint32_t> rgb = [] {
    std::vector<uint32_t> words;
    for (const CColor& c : ComputeFinishedImage()) {
      words.push_back(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
    }
    return words;
  }();
  return rgb;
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
    if (shown[i] != expected[i] && wrong++ == 0) first = i;
  }
  if (wrong == 0) return "";
  std::ostringstream what;
  what << wrong << " pixels differ; the first, (" << first % kJuliaWidth << ", "
       << first / kJuliaWidth << "), is 0x" << std::hex << shown[first]
       << " instead of 0x" << expected[first];
  return what.str();
}
