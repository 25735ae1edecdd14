/*
 * Drawing goes into a plain array in main memory, and Update sends that array through the texture
 * and the renderer to the window. SDL is reached only through sdl, which ends the process on a
 * failure it detects, so handles are stored here without a test. A non-null pixels pointer is what
 * Clear, Update and Close take as the sign that there is a buffer to work on.
 */
#include "display/screen.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "display/sdl.h"

CScreen screen;

namespace {

// The buffer is not SDL's, so its failure is reported here, in the same
// one-line form as an SDL failure.
[[noreturn]] void FatalOutOfMemory(const char* where) {
  std::printf("Error in %s : %s\n", where, "Out of memory");
  std::exit(1);
}

}  // namespace

void CScreen::Init(const char* title, int width, int height) {
  sdl.Init(SDL_INIT_VIDEO);
  this->width = width;
  this->height = height;
  window =
      sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       width, height, SDL_WINDOW_SHOWN);
  renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

void CScreen::CreateBuffer() {
  texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STATIC, width, height);
  const std::size_t count =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pixels = new (std::nothrow) CColor[count];
  if (pixels == nullptr) FatalOutOfMemory("CScreen::CreateBuffer");
  std::memset(static_cast<void*>(pixels), 0, count * sizeof(CColor));
}

void CScreen::Close() {
  if (pixels != nullptr) {
    delete[] pixels;
    // The texture belongs to the renderer, so it goes while the renderer still exists.
    sdl.DestroyTexture(texture);
  }
  sdl.DestroyRenderer(renderer);
  sdl.DestroyWindow(window);
  sdl.Quit();
}

void CScreen::Clear(CColor c) {
  if (pixels != nullptr) {
    const int count = width * height;
    for (int i = 0; i < count; ++i) pixels[i] = c;
  } else {
    sdl.SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    sdl.RenderClear(renderer);
  }
}

void CScreen::Update() {
  if (pixels != nullptr) {
    // The pitch is the bytes in one row: 640 pixels of 4 bytes give 2560.
    sdl.UpdateTexture(texture, nullptr, pixels,
                      width * static_cast<int>(sizeof(CColor)));
    sdl.RenderCopy(renderer, texture, nullptr, nullptr);
  }
  sdl.RenderPresent(renderer);
}
