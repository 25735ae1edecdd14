// The Julia viewer: opens a 640 x 480 window, builds the Julia set up in 64
// passes, then shows it until the window is closed.

#include <SDL.h>  // On some platforms this renames main for SDL's entry shim.

#include "display/color.h"
#include "display/screen.h"
#include "viewer/events.h"
#include "viewer/refinement.h"

int main(int /*argc*/, char* /*argv*/[]) {
  screen.Init("Julia", 640, 480);
  screen.CreateBuffer();
  screen.Clear(CColor(0, 0, 0, 255));

  RunRefinement();

  // Poll before sleeping, so a quit request closes the window within 100 ms.
  while (!events.QuitRequested()) {
    events.Poll();
    events.Delay(50);
  }
  screen.Close();
  return 0;
}
