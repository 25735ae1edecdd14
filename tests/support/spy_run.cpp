// spy_run: runs a program with the SDL spy preloaded and steered, for the
// scripts and CMake tests, which so never spell the spy's variables:
//
//   spy_run [OPTION...] -- PROGRAM [ARG...]
//
// Every variable the spy reads is set or removed as the options say (see
// SpyOptions), SDL_VIDEODRIVER is offscreen and DISPLAY and WAYLAND_DISPLAY
// are removed unless an option says otherwise; then PROGRAM, looked for on
// the PATH, replaces spy_run. Exit status 2 for options it does not know,
// 127 when PROGRAM cannot be run, otherwise PROGRAM's own; --help prints the
// usage and exits 0.

#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/environment.h"
#include "support/spy_env.h"

namespace {

constexpr char kUsage[] =
    "usage: spy_run [--library SPY.so] [--log FILE] [--real-delays]\n"
    "               [--quit-at-poll N] [--events-before-quit N]\n"
    "               [--dump-at-update N --dump FILE] [--dump-all FILE]\n"
    "               [--hold-at-poll N --release FILE]\n"
    "               [--video-driver NAME] [--x-display NAME]\n"
    "               -- PROGRAM [ARG...]\n";

enum Option {
  kLibrary = 1,
  kLog,
  kRealDelays,
  kQuitAtPoll,
  kEventsBeforeQuit,
  kDumpAtUpdate,
  kDump,
  kDumpAll,
  kHoldAtPoll,
  kRelease,
  kVideoDriver,
  kXDisplay,
  kHelp,
};

const option kOptions[] = {
    {"library", required_argument, nullptr, kLibrary},
    {"log", required_argument, nullptr, kLog},
    {"real-delays", no_argument, nullptr, kRealDelays},
    {"quit-at-poll", required_argument, nullptr, kQuitAtPoll},
    {"events-before-quit", required_argument, nullptr, kEventsBeforeQuit},
    {"dump-at-update", required_argument, nullptr, kDumpAtUpdate},
    {"dump", required_argument, nullptr, kDump},
    {"dump-all", required_argument, nullptr, kDumpAll},
    {"hold-at-poll", required_argument, nullptr, kHoldAtPoll},
    {"release", required_argument, nullptr, kRelease},
    {"video-driver", required_argument, nullptr, kVideoDriver},
    {"x-display", required_argument, nullptr, kXDisplay},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};

// A count of 1 or more; false for anything else.
bool ParseCount(const char* text, int* count) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 1000000) {
    return false;
  }
  *count = static_cast<int>(value);
  return true;
}

// Takes one option into `spy`; false if its value is not one it takes.
bool TakeOption(int option, const char* value, SpyOptions* spy) {
  switch (option) {
    case kLibrary:
      spy->library = value;
      return true;
    case kLog:
      spy->log = value;
      return true;
    case kRealDelays:
      spy->skip_delays = false;
      return true;
    case kQuitAtPoll:
      return ParseCount(value, &spy->quit_at_poll);
    case kEventsBeforeQuit:
      return ParseCount(value, &spy->events_before_quit);
    case kDumpAtUpdate:
      return ParseCount(value, &spy->dump_at_update);
    case kDump:
      spy->dump = value;
      return true;
    case kDumpAll:
      spy->dump_all = value;
      return true;
    case kHoldAtPoll:
      return ParseCount(value, &spy->hold_at_poll);
    case kRelease:
      spy->release = value;
      return true;
    case kVideoDriver:
      spy->video_driver = value;
      return true;
    case kXDisplay:
      spy->x_display = value;
      return true;
    default:
      return false;
  }
}

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  SpyOptions spy;
  int option;
  // "+": the options end at the program, whose own options are its own.
  while ((option = getopt_long(argc, argv, "+", kOptions, nullptr)) != -1) {
    if (option == kHelp) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!TakeOption(option, optarg, &spy)) return Usage();
  }
  if (optind >= argc || std::string(argv[optind - 1]) != "--") return Usage();
  ApplyEnv(SpyEnvironment(spy));
  execvp(argv[optind], argv + optind);
  std::perror(argv[optind]);
  return 127;
}
