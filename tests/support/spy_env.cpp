/*
 * Turns SpyOptions into the NAME=value list that ApplyEnv takes. An option left empty or zero
 * becomes NAME=, which removes the variable, so an inherited one cannot steer the run.
 */
#include "support/spy_env.h"

#include "support/spy_variables.h"

namespace {

// 3 gives "3"; 0 or less gives "", which Set turns into a removal.
std::string Count(int n) { return n > 0 ? std::to_string(n) : ""; }

std::string Set(const char* name, const std::string& value) {
  return std::string(name) + "=" + value;
}

}  // namespace

std::vector<std::string> SpyEnvironment(const SpyOptions& options) {
  using namespace spy_variable;
  return {
      Set("LD_PRELOAD",
          options.library.empty() ? SDL_SPY_LIBRARY : options.library),
      Set(kLog, options.log),
      Set(kNoDelay, options.skip_delays ? "1" : ""),
      Set(kQuitAtPoll, Count(options.quit_at_poll)),
      Set(kEventsBeforeQuit, Count(options.events_before_quit)),
      Set(kDumpAtUpdate, Count(options.dump_at_update)),
      Set(kDump, options.dump),
      Set(kDumpAll, options.dump_all),
      Set(kHoldAtPoll, Count(options.hold_at_poll)),
      Set(kRelease, options.release),
      Set("SDL_VIDEODRIVER", options.video_driver),
      Set("DISPLAY", options.x_display),
      Set("WAYLAND_DISPLAY", ""),
  };
}
