#ifndef JULIA_VIEWER_EVENTS_H_
#define JULIA_VIEWER_EVENTS_H_

#include <SDL.h>

// The event pump. Its only interest is SDL's quit request (closing the window,
// SIGINT, SIGTERM); every other event is taken off the queue and dropped.
class CEvents {
 public:
  // Takes at most one event from SDL's queue; a quit request sets the flag.
  void Poll();

  void Delay(Uint32 ms);

  // True once a quit request has been taken; it stays true.
  bool QuitRequested() const { return quit; }

 private:
  bool quit = false;
};

extern CEvents events;

#endif  // JULIA_VIEWER_EVENTS_H_
