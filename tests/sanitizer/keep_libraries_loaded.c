/* Linked into every program of the sanitizer build (sanitizer_build.cmake).
 *
 * SDL_Quit unloads libEGL, and with it Mesa's libraries, which keep
 * per-process state reachable from their own globals. Once a library is
 * unloaded its globals are gone, so LeakSanitizer reports that state as
 * leaked, and since the library's name is gone too, its allocation stacks
 * show only "<unknown module>" frames that no suppression can name.
 *
 * This dlclose, defined in the executable, comes first in symbol lookup
 * (ahead of AddressSanitizer's own weak interceptor and of libc), so every
 * library a program loads stays loaded until the process ends. Memory that
 * SDL and Mesa still point to stays reachable and is not reported; a block
 * nothing points to, the program's own included, still is. */

int dlclose(void* handle) {
  (void)handle;
  return 0;
}
