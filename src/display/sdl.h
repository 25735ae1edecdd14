#ifndef JULIA_DISPLAY_SDL_H_
#define JULIA_DISPLAY_SDL_H_

#include <SDL.h>

// The one place the program calls SDL's video, render, event and timer
// functions. Each wrapper forwards its arguments unchanged to the SDL function
// of the same name.
//
// A wrapper whose SDL function can report failure checks the result. On
// failure it prints one line, "Error in CSDL::<Name> : <SDL's error text>", on
// standard output and exits with status 1, releasing nothing. A caller
// therefore either gets a usable result or never regains control.
//
// CSDL keeps no state and owns nothing: whoever receives a handle from a
// Create wrapper gives it back to the matching Destroy wrapper.
class CSDL {
 public:
  int Init(Uint32 flags);
  void Quit();

  SDL_Window* CreateWindow(const char* title, int x, int y, int w, int h,
                           Uint32 flags);
  void DestroyWindow(SDL_Window* window);

  SDL_Renderer* CreateRenderer(SDL_Window* window, int index, Uint32 flags);
  void DestroyRenderer(SDL_Renderer* renderer);
  int SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b,
                         Uint8 a);
  int RenderClear(SDL_Renderer* renderer);
  int RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture,
                 const SDL_Rect* src, const SDL_Rect* dst);
  void RenderPresent(SDL_Renderer* renderer);

  SDL_Texture* CreateTexture(SDL_Renderer* renderer, Uint32 format, int access,
                             int w, int h);
  int UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect,
                    const void* pixels, int pitch);
  void DestroyTexture(SDL_Texture* texture);

  // Returns 1 when an event was taken into *event, 0 when the queue was empty.
  int PollEvent(SDL_Event* event);
  void Delay(Uint32 ms);

 private:
  // Prints the failure line for `where` with SDL's current error text and
  // exits with status 1.
  [[noreturn]] void Fatal(const char* where);
};

extern CSDL sdl;

#endif  // JULIA_DISPLAY_SDL_H_
