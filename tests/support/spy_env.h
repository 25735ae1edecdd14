#ifndef JULIA_TESTS_SUPPORT_SPY_ENV_H_
#define JULIA_TESTS_SUPPORT_SPY_ENV_H_

#include <string>
#include <vector>

// How the SDL spy (sdl_spy.cpp) steers one run of the real program, and the
// display that run gets. Every variable the spy reads (spy_variables.h) is
// either set or removed, so nothing leaks in from the environment the tests
// run in.
struct SpyOptions {
  std::string library;         // the spy to preload; "" for this build's own
  std::string log;             // the call log; "" for none
  bool skip_delays = true;     // SDL_Delay returns at once
  int quit_at_poll = 0;        // the poll that queues the quit; 0 for never
  int events_before_quit = 0;  // key presses queued ahead of that quit
  int dump_at_update = 0;      // the upload written to `dump`; 0 for none
  std::string dump;
  std::string dump_all;  // where every upload goes; "" for nowhere
  int hold_at_poll = 0;  // the poll held until `release` exists
  std::string release;
  std::string video_driver = "offscreen";  // SDL_VIDEODRIVER
  std::string x_display;  // DISPLAY; "" for none. WAYLAND_DISPLAY never is.
};

// The environment for RunProgram and StartProgram (or ApplyEnv): the spy
// preloaded and steered by `options`.
std::vector<std::string> SpyEnvironment(const SpyOptions& options);

#endif  // JULIA_TESTS_SUPPORT_SPY_ENV_H_
