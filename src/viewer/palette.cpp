#include "viewer/palette.h"

#include <cmath>

namespace {

// 128 * s + 128 truncated toward zero; for the palette's s this stays in
// 0..255.
Uint8 ChannelByte(double s) { return static_cast<Uint8>(128.0 * s + 128.0); }

}  // namespace

void BuildPalette(CColor* palette) {
  const double kTwoPi = 6.283185307179586;
  const double kPhase = 0.9817477042468103;     // 5 pi / 16
  const double kThirdTurn = 2.094395160675049;  // 2 pi / 3 as a float
  for (int i = 0; i < kPaletteSize; ++i) {
    // The angle passes through single precision on its way, as the palette
    // was first defined; no byte depends on it.
    const float u = static_cast<float>(i * kTwoPi * (1.0 / 256));
    const float v = static_cast<float>(u + kPhase);
    const double t = static_cast<float>(v * 1.3);
    palette[i].r = ChannelByte(std::sin(t));
    palette[i].g = ChannelByte(std::sin(1.1 * t - kThirdTurn));
    palette[i].b = ChannelByte(std::sin(1.5 * t + kThirdTurn));
  }
}
