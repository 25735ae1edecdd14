#ifndef JULIA_TESTS_SUPPORT_SPY_VARIABLES_H_
#define JULIA_TESTS_SUPPORT_SPY_VARIABLES_H_

// The environment variables that steer the SDL spy (sdl_spy.cpp) in one run
// of the real program. The spy reads them; only SpyEnvironment (spy_env.h)
// writes them, and scripts and CMake tests go through spy_run, so each name
// is spelled here alone.
namespace spy_variable {

// Append one line per SDL call to the file it names.
inline constexpr char kLog[] = "JULIA_SPY_LOG";
// Any value but empty or 0: log SDL_Delay, but do not sleep.
inline constexpr char kNoDelay[] = "JULIA_SPY_NO_DELAY";
// n: at the n-th SDL_PollEvent (from 1), empty the queue and queue a quit
// request, behind kEventsBeforeQuit key presses (default none).
inline constexpr char kQuitAtPoll[] = "JULIA_SPY_QUIT_AT_POLL";
inline constexpr char kEventsBeforeQuit[] = "JULIA_SPY_EVENTS_BEFORE_QUIT";
// n: at the n-th SDL_UpdateTexture, write the uploaded pixels, rows without
// gaps, to the file kDump names.
inline constexpr char kDumpAtUpdate[] = "JULIA_SPY_DUMP_AT_UPDATE";
inline constexpr char kDump[] = "JULIA_SPY_DUMP";
// Append the pixels of every SDL_UpdateTexture to the file it names, frame
// after frame.
inline constexpr char kDumpAll[] = "JULIA_SPY_DUMP_ALL";
// n: at the n-th SDL_PollEvent, log "hold" and wait until the file kRelease
// names exists (or the program's parent is gone) before polling.
inline constexpr char kHoldAtPoll[] = "JULIA_SPY_HOLD_AT_POLL";
inline constexpr char kRelease[] = "JULIA_SPY_RELEASE";

}  // namespace spy_variable

#endif  // JULIA_TESTS_SUPPORT_SPY_VARIABLES_H_
