#ifndef JULIA_VIEWER_PALETTE_H_
#define JULIA_VIEWER_PALETTE_H_

#include "display/color.h"

// Number of palette entries: one per possible escape time below the step limit.
constexpr int kPaletteSize = 256;

// Fills palette[0..255] with a smooth cycle of sine waves, one per channel.
// Writes red, green and blue of every entry and leaves alpha alone.
void BuildPalette(CColor* palette);

#endif  // JULIA_VIEWER_PALETTE_H_
