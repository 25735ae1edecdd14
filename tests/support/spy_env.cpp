#include "support/spy_env.h"

namespace {

std::string Count(int n) { return n > 0 ? std::to_string(n) : ""; }

}  // namespace

std::vector<std::string> SpyEnvironment(const SpyOptions& options) {
  return {
      std::string("LD_PRELOAD=") + SDL_SPY_LIBRARY,
      "JULIA_SPY_LOG=" + options.log,
      std::string("JULIA_SPY_NO_DELAY=") + (options.skip_delays ? "1" : ""),
      "JULIA_SPY_QUIT_AT_POLL=" + Count(options.quit_at_poll),
      "JULIA_SPY_EVENTS_BEFORE_QUIT=" + Count(options.events_before_quit),
      "JULIA_SPY_DUMP_AT_UPDATE=" + Count(options.dump_at_update),
      "JULIA_SPY_DUMP=" + options.dump,
      "JULIA_SPY_DUMP_ALL=" + options.dump_all,
      "JULIA_SPY_HOLD_AT_POLL=" + Count(options.hold_at_poll),
      "JULIA_SPY_RELEASE=" + options.release,
      "SDL_VIDEODRIVER=" + options.video_driver,
      "DISPLAY=" + options.x_display,
      "WAYLAND_DISPLAY=",
  };
}
