#ifndef JULIA_TESTS_SUPPORT_SWAY_H_
#define JULIA_TESTS_SUPPORT_SWAY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/server_process.h"
#include "support/temp_dir.h"

// Where a window sits on the output and what sway knows of it, from
// `swaymsg -t get_tree`.
struct SwayWindow {
  int x = 0;  // its content's top left corner on the output
  int y = 0;
  int width = 0;  // its content's size
  int height = 0;
  int border_width = 0;  // what sway draws around it, title bar included
  int border_height = 0;
  std::string app_id;
  std::string shell;  // "xdg_shell" for a native Wayland window
  bool floating = false;
};

// A private Wayland compositor: a headless sway (wlroots' headless backend,
// pixman rendering, no input devices, no Xwayland) in a runtime folder of its
// own, so test programs running side by side never share a compositor; its
// process is a ServerProcess, its log in that folder.
// Its windows named "Julia" float at the output's top left corner without a
// border, at the size the program asks for; tiled, sway would stretch them
// to the output. sway refuses to run as root, so as root it runs as nobody,
// whose runtime folder it is; root still reaches its sockets.
class SwayServer {
 public:
  // Starts sway and waits until both its Wayland socket and its IPC socket
  // exist. On failure returns false with the reason, and the end of sway's
  // own log, in error(); sway is ended and its folder removed.
  bool Start();

  // Ends sway and removes its runtime folder. Safe to call again.
  void Stop();

  bool running() { return process_.running(); }
  const std::string& error() const { return error_; }

  // The environment of a client of this compositor, in the form
  // StartProgram takes: its runtime folder, Wayland display and IPC socket,
  // and no X display to fall back to.
  std::vector<std::string> ClientEnv() const;

  // Runs swaymsg with `args` against this compositor; true if it succeeded.
  // Its standard output goes to *out when out is not null.
  bool Msg(const std::vector<std::string>& args, std::string* out) const;

  // The windows titled `title`, in the order of sway's tree.
  std::vector<SwayWindow> WindowsTitled(const std::string& title) const;

  // The output's pixels in the rectangle, read back with grim, as 0xRRGGBB
  // words, top row first; empty if grim failed.
  std::vector<uint32_t> Capture(int x, int y, int width, int height) const;

 private:
  // Runs `program` with `args` in the client environment; its standard
  // output into *out. True if it exited with status 0.
  bool RunClient(const char* program, const std::vector<std::string>& args,
                 std::string* out) const;

  std::unique_ptr<TempDir> folder_;
  // After folder_, so that sway has ended before its folder goes.
  ServerProcess process_;
  std::string dir_;
  std::string wayland_display_;
  std::string ipc_socket_;
  std::string error_;
};

#endif  // JULIA_TESTS_SUPPORT_SWAY_H_
