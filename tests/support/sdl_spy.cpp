// A spy on the program's SDL calls, preloaded into the real program with
// LD_PRELOAD. Every SDL function the program calls is logged as one line and
// then passed on to the real SDL, so the program runs against real SDL as
// usual. Steered by the environment variables of spy_variables.h, which only
// the spy reads.
//
// Handles are logged by role ("window", "renderer", "texture") when they are
// the ones SDL handed out, so the log shows that each destroy call gets back
// what its create call made.

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/spy_variables.h"

namespace {

void* created_window = nullptr;
void* created_renderer = nullptr;
void* created_texture = nullptr;
long poll_count = 0;
long update_count = 0;

template <typename Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

long EnvNumber(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atol(value) : 0;
}

void Log(const char* format, ...) {
  const char* path = std::getenv(spy_variable::kLog);
  if (path == nullptr) return;
  char line[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (n < 0) return;
  if (n > static_cast<int>(sizeof line) - 2) n = sizeof line - 2;
  line[n] = '\n';
  // One write per line, straight to the file, so the log survives any exit.
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  if (write(fd, line, static_cast<size_t>(n) + 1) < 0) {
  }
  close(fd);
}

const char* Role(const void* handle) {
  if (handle == nullptr) return "null";
  if (handle == created_window) return "window";
  if (handle == created_renderer) return "renderer";
  if (handle == created_texture) return "texture";
  return "unknown";
}

// Lets a test act while the program is at a known point, however slow the
// machine: nothing goes on until the test creates the file, or is gone.
void HoldUntilReleased() {
  const char* path = std::getenv(spy_variable::kRelease);
  const pid_t test = getppid();
  Log("hold");
  while (path != nullptr && access(path, F_OK) != 0 && getppid() == test) {
    usleep(1000);
  }
}

void QueueQuit(long keys_first) {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (long i = 0; i < keys_first; ++i) {
    SDL_Event key;
    std::memset(&key, 0, sizeof key);
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&key);
  }
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// Writes the pixels to the file named by variable `name`, if it is set, in
// fopen's `mode`.
void DumpPixels(SDL_Texture* texture, const void* pixels, int pitch,
                const char* name, const char* mode) {
  const char* path = std::getenv(name);
  int h = 0;
  if (path == nullptr || pixels == nullptr ||
      SDL_QueryTexture(texture, nullptr, nullptr, nullptr, &h) != 0) {
    return;
  }
  FILE* file = std::fopen(path, mode);
  if (file == nullptr) return;
  std::fwrite(pixels, static_cast<size_t>(pitch), static_cast<size_t>(h), file);
  std::fclose(file);
}

}  // namespace

extern "C" {

int SDL_Init(Uint32 flags) {
  const int result = Real<int (*)(Uint32)>("SDL_Init")(flags);
  Log("SDL_Init 0x%08x -> %d", flags, result);
  return result;
}

void SDL_Quit(void) {
  Log("SDL_Quit");
  Real<void (*)(void)>("SDL_Quit")();
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h,
                             Uint32 flags) {
  SDL_Window* window =
      Real<SDL_Window* (*)(const char*, int, int, int, int, Uint32)>(
          "SDL_CreateWindow")(title, x, y, w, h, flags);
  if (window != nullptr) created_window = window;
  Log("SDL_CreateWindow \"%s\" 0x%08x 0x%08x %d %d 0x%08x -> %s", title, x, y,
      w, h, flags, window != nullptr ? "window" : "null");
  return window;
}

void SDL_DestroyWindow(SDL_Window* window) {
  Log("SDL_DestroyWindow %s", Role(window));
  Real<void (*)(SDL_Window*)>("SDL_DestroyWindow")(window);
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  SDL_Renderer* renderer = Real<SDL_Renderer* (*)(SDL_Window*, int, Uint32)>(
      "SDL_CreateRenderer")(window, index, flags);
  if (renderer != nullptr) created_renderer = renderer;
  Log("SDL_CreateRenderer %s %d 0x%08x -> %s", Role(window), index, flags,
      renderer != nullptr ? "renderer" : "null");
  return renderer;
}

void SDL_DestroyRenderer(SDL_Renderer* renderer) {
  Log("SDL_DestroyRenderer %s", Role(renderer));
  Real<void (*)(SDL_Renderer*)>("SDL_DestroyRenderer")(renderer);
}

int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b,
                           Uint8 a) {
  const int result = Real<int (*)(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8)>(
      "SDL_SetRenderDrawColor")(renderer, r, g, b, a);
  Log("SDL_SetRenderDrawColor %s %d %d %d %d -> %d", Role(renderer), r, g, b, a,
      result);
  return result;
}

int SDL_RenderClear(SDL_Renderer* renderer) {
  const int result = Real<int (*)(SDL_Renderer*)>("SDL_RenderClear")(renderer);
  Log("SDL_RenderClear %s -> %d", Role(renderer), result);
  return result;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  Log("SDL_RenderPresent %s", Role(renderer));
  Real<void (*)(SDL_Renderer*)>("SDL_RenderPresent")(renderer);
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format,
                               int access, int w, int h) {
  SDL_Texture* texture =
      Real<SDL_Texture* (*)(SDL_Renderer*, Uint32, int, int, int)>(
          "SDL_CreateTexture")(renderer, format, access, w, h);
  if (texture != nullptr) created_texture = texture;
  Log("SDL_CreateTexture %s 0x%08x %d %d %d -> %s", Role(renderer), format,
      access, w, h, texture != nullptr ? "texture" : "null");
  return texture;
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect,
                      const void* pixels, int pitch) {
  ++update_count;
  if (update_count == EnvNumber(spy_variable::kDumpAtUpdate)) {
    DumpPixels(texture, pixels, pitch, spy_variable::kDump, "wb");
  }
  DumpPixels(texture, pixels, pitch, spy_variable::kDumpAll, "ab");
  const int result =
      Real<int (*)(SDL_Texture*, const SDL_Rect*, const void*, int)>(
          "SDL_UpdateTexture")(texture, rect, pixels, pitch);
  Log("SDL_UpdateTexture %s %s %s %d -> %d", Role(texture),
      rect != nullptr ? "rect" : "null", pixels != nullptr ? "pixels" : "null",
      pitch, result);
  return result;
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture,
                   const SDL_Rect* src, const SDL_Rect* dst) {
  const int result = Real<int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*,
                                  const SDL_Rect*)>("SDL_RenderCopy")(
      renderer, texture, src, dst);
  Log("SDL_RenderCopy %s %s %s %s -> %d", Role(renderer), Role(texture),
      src != nullptr ? "rect" : "null", dst != nullptr ? "rect" : "null",
      result);
  return result;
}

void SDL_DestroyTexture(SDL_Texture* texture) {
  Log("SDL_DestroyTexture %s", Role(texture));
  Real<void (*)(SDL_Texture*)>("SDL_DestroyTexture")(texture);
}

int SDL_PollEvent(SDL_Event* event) {
  ++poll_count;
  if (poll_count == EnvNumber(spy_variable::kHoldAtPoll)) HoldUntilReleased();
  if (poll_count == EnvNumber(spy_variable::kQuitAtPoll)) {
    QueueQuit(EnvNumber(spy_variable::kEventsBeforeQuit));
  }
  const int taken = Real<int (*)(SDL_Event*)>("SDL_PollEvent")(event);
  if (taken != 0 && event != nullptr) {
    Log("SDL_PollEvent -> 0x%x", event->type);
  } else {
    Log("SDL_PollEvent -> none");
  }
  return taken;
}

void SDL_Delay(Uint32 ms) {
  Log("SDL_Delay %u", ms);
  if (EnvNumber(spy_variable::kNoDelay) == 0) {
    Real<void (*)(Uint32)>("SDL_Delay")(ms);
  }
}

}  // extern "C"
