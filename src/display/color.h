#ifndef JULIA_DISPLAY_COLOR_H_
#define JULIA_DISPLAY_COLOR_H_

#include <SDL.h>

// One pixel, four bytes stored blue, green, red, alpha. Read as a
// little-endian 32-bit word that is 0xAARRGGBB, SDL_PIXELFORMAT_ARGB8888, so a
// buffer of CColor goes to an ARGB8888 texture byte for byte.
class CColor {
 public:
  // Arguments in r, g, b, a order, unlike the storage; the default is opaque
  // black.
  explicit CColor(Uint8 r = 0, Uint8 g = 0, Uint8 b = 0, Uint8 a = 255)
      : b(b), g(g), r(r), a(a) {}

  // From one packed 0xAARRGGBB word.
  explicit CColor(Uint32 argb)
      : b(static_cast<Uint8>(argb)),
        g(static_cast<Uint8>(argb >> 8)),
        r(static_cast<Uint8>(argb >> 16)),
        a(static_cast<Uint8>(argb >> 24)) {}

  Uint8 b;
  Uint8 g;
  Uint8 r;
  Uint8 a;
};

static_assert(sizeof(CColor) == 4, "CColor must be one 32-bit pixel");

#endif  // JULIA_DISPLAY_COLOR_H_
