/*
 * Calls are forwarded to SDL, and the checked ones share one failure path: Fatal prints SDL's
 * error text and ends the process. SDL signals failure in two ways, and the checks follow it: a
 * nonzero int, or a null handle. CScreen relies on this when it stores handles and ignores int
 * results.
 */
#include "display/sdl.h"

#include <cstdio>
#include <cstdlib>

#ifdef JULIA_FAILURE_MESSAGE_BOX
#include <windows.h>

#include <string>
// windows.h makes CreateWindow a macro, which would rename CSDL's.
#undef CreateWindow
#endif

CSDL sdl;

int CSDL::Init(Uint32 flags) {
  const int result = SDL_Init(flags);
  // SDL_Init gives 0 on success, and Fatal does not return, so a caller only ever sees 0.
  if (result != 0) Fatal("CSDL::Init");
  return result;
}

void CSDL::Quit() { SDL_Quit(); }

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h,
                               Uint32 flags) {
  SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
  if (window == nullptr) Fatal("CSDL::CreateWindow");
  return window;
}

void CSDL::DestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, int index,
                                   Uint32 flags) {
  // An index of -1, which CScreen passes, lets SDL take the first rendering driver that supports
  // the flags.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
  if (renderer == nullptr) Fatal("CSDL::CreateRenderer");
  return renderer;
}

void CSDL::DestroyRenderer(SDL_Renderer* renderer) {
  SDL_DestroyRenderer(renderer);
}

int CSDL::SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b,
                             Uint8 a) {
  const int result = SDL_SetRenderDrawColor(renderer, r, g, b, a);
  if (result != 0) Fatal("CSDL::SetRenderDrawColor");
  return result;
}

int CSDL::RenderClear(SDL_Renderer* renderer) {
  const int result = SDL_RenderClear(renderer);
  if (result != 0) Fatal("CSDL::RenderClear");
  return result;
}

int CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture,
                     const SDL_Rect* src, const SDL_Rect* dst) {
  // A null src means the whole texture and a null dst the whole target, stretched if the sizes
  // differ.
  const int result = SDL_RenderCopy(renderer, texture, src, dst);
  if (result != 0) Fatal("CSDL::RenderCopy");
  return result;
}

void CSDL::RenderPresent(SDL_Renderer* renderer) {
  SDL_RenderPresent(renderer);
}

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, Uint32 format,
                                 int access, int w, int h) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
  if (texture == nullptr) Fatal("CSDL::CreateTexture");
  return texture;
}

int CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect,
                        const void* pixels, int pitch) {
  // A null rect updates the whole texture; pitch counts bytes, not pixels, from one row to the
  // next.
  const int result = SDL_UpdateTexture(texture, rect, pixels, pitch);
  if (result != 0) Fatal("CSDL::UpdateTexture");
  return result;
}

void CSDL::DestroyTexture(SDL_Texture* texture) { SDL_DestroyTexture(texture); }

// The result says whether an event was taken, so 0 is an ordinary answer and does not go to Fatal.
int CSDL::PollEvent(SDL_Event* event) { return SDL_PollEvent(event); }

void CSDL::Delay(Uint32 ms) { SDL_Delay(ms); }

void CSDL::Fatal(const char* where) {
  // The error text is read before any further SDL call could replace it.
  std::printf("Error in %s : %s\n", where, SDL_GetError());
#ifdef JULIA_FAILURE_MESSAGE_BOX
  // The windowless build, started from the desktop, has no console for the
  // line to reach: it shows in a message box as well.
  if (GetConsoleWindow() == nullptr) {
    const std::string line =
        std::string("Error in ") + where + " : " + SDL_GetError();
    MessageBoxA(nullptr, line.c_str(), "Julia", MB_OK | MB_ICONERROR);
  }
#endif
  // exit, not _exit: the line above must be flushed even when standard output
  // is a pipe. Windows and textures are left for the operating system.
  std::exit(1);
}
