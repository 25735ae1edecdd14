/*
 * Turns SDL's quit event into a flag that callers test between sleeps.
 */
#include "viewer/events.h"

#include "display/sdl.h"

CEvents events;

void CEvents::Poll() {
  SDL_Event event;
  if (sdl.PollEvent(&event) != 0 && event.type == SDL_QUIT) quit = true;
}

void CEvents::Delay(Uint32 ms) { sdl.Delay(ms); }
