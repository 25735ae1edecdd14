#ifndef JULIA_TESTS_SUPPORT_SPY_ENV_H_
#define JULIA_TESTS_SUPPORT_SPY_ENV_H_

#include <string>
#include <vector>

// How the SDL spy (sdl_spy.cpp) steers one run of the real program, and the
// display that run gets. Every variable the spy reads is either set or
// removed, so nothing leaks in from the environment the tests run in.
struct SpyOptions {
  std::string log;             // JULIA_SPY_LOG, the call log; "" for none
  bool skip_delays = true;     // JULIA_SPY_NO_DELAY
  int quit_at_poll = 0;        // JULIA_SPY_QUIT_AT_POLL; 0 for never
  int events_before_quit = 0;  // JULIA_SPY_EVENTS_BEFORE_QUIT
  int dump_at_update = 0;      // JULIA_SPY_DUMP_AT_UPDATE, into `dump`
  std::string dump;            // JULIA_SPY_DUMP
  std::string dump_all;        // JULIA_SPY_DUMP_ALL; "" for none
  int hold_at_poll = 0;        // JULIA_SPY_HOLD_AT_POLL; 0 for never
  std::string release;         // JULIA_SPY_RELEASE, which ends the hold
  std::string video_driver = "offscreen";  // SDL_VIDEODRIVER
  std::string x_display;  // DISPLAY; "" for none. WAYLAND_DISPLAY never is.
};

// The environment for RunProgram and StartProgram: the spy preloaded and
// steered by `options`.
std::vector<std::string> SpyEnvironment(const SpyOptions& options);

#endif  // JULIA_TESTS_SUPPORT_SPY_ENV_H_
