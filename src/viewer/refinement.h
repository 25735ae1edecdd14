#ifndef JULIA_VIEWER_REFINEMENT_H_
#define JULIA_VIEWER_REFINEMENT_H_

#include <SDL.h>

#include "display/color.h"

// Number of refinement passes: one per position inside an 8 x 8 block.
constexpr int kPassCount = 64;

// The 8 x 8 Bayer index matrix, row by row: the cell in column cx and row cy,
// entry cy * 8 + cx, holds the number of the pass that computes the pixels at
// that position inside every 8 x 8 block. Each of 0..63 occurs once, so the
// picture densifies evenly from a sparse lattice to every pixel.
extern const Uint8 kBayer8x8[kPassCount];

// The entry of kBayer8x8 that holds `pass`, 0..63: column cell % 8, row
// cell / 8.
int BayerCellOfPass(int pass);

// Draws pass `pass`, 0..63: the lattice at the position of kBayer8x8 that
// holds it, through RenderJuliaPass.
void RenderRefinementPass(int pass, const CColor* palette);

// The rendering phase, run once on an open, cleared screen: builds the palette,
// then draws the image in 64 passes in Bayer order, showing the screen,
// sleeping 50 ms and taking one event after each. A quit request taken after
// any pass ends the process at once with status 0, releasing nothing; otherwise
// returns after the 64th pass.
void RunRefinement();

#endif  // JULIA_VIEWER_REFINEMENT_H_
