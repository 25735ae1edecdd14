#ifndef JULIA_DISPLAY_SCREEN_H_
#define JULIA_DISPLAY_SCREEN_H_

#include <SDL.h>

#include "display/color.h"

// The window, its renderer, one texture and a pixel buffer in main memory.
// Drawing stores CColor values into the buffer; Update shows the whole buffer.
//
// Calling order: Init, CreateBuffer, then any number of Clear, SetPixel,
// GetPixel and Update, then Close once. Nothing checks the order, and the
// pixel accessors check no bounds: callers keep 0 <= x < width and
// 0 <= y < height. An SDL failure in any operation ends the process (see
// CSDL), so none of them reports an error.
class CScreen {
 public:
  // Starts SDL video and creates a shown window of the given size, at a
  // position the system picks, with an accelerated renderer.
  void Init(const char* title, int width, int height);

  // Creates the ARGB8888 texture and the pixel buffer. Every pixel of a new
  // buffer is the all-zero word (transparent black); Clear it for opaque black.
  void CreateBuffer();

  // Releases buffer and texture (if there is a buffer), renderer and window,
  // then shuts SDL down. The screen is not used again afterwards.
  void Close();

  // Fills the buffer with c, leaving the window alone until the next Update;
  // with no buffer, clears the renderer to c instead.
  void Clear(CColor c);

  // Uploads the whole buffer (if there is one), copies it onto the whole
  // window and presents.
  void Update();

  int PixelIndex(int x, int y) const { return x + y * width; }
  void SetPixel(int x, int y, CColor c) { pixels[PixelIndex(x, y)] = c; }
  CColor GetPixel(int x, int y) const { return pixels[PixelIndex(x, y)]; }

  int width = 0;
  int height = 0;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // width * height pixels, top row first, rows without gaps; null while there
  // is no buffer.
  CColor* pixels = nullptr;
};

extern CScreen screen;

#endif  // JULIA_DISPLAY_SCREEN_H_
