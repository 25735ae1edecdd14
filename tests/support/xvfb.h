#ifndef JULIA_TESTS_SUPPORT_XVFB_H_
#define JULIA_TESTS_SUPPORT_XVFB_H_

// GoogleTest ahead of Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/server_process.h"
#include "support/temp_dir.h"

// A private X server: Xvfb with one 1024 x 768 x 24 screen, on a display
// number it picks itself (-displayfd), so test programs running side by side
// never share or fight over a server; its process is a ServerProcess, with
// its log in a folder of its own. Holds one Xlib connection for the test's
// own requests. Xlib errors on that connection (a window that vanished while
// being looked at, say) are recorded in last_x_error instead of ending the
// process.
class XvfbServer {
 public:
  ~XvfbServer() { Stop(); }

  // Starts the server, waits until it is ready and connects. On failure
  // returns false with the reason, and the end of Xvfb's log, in error().
  bool Start();

  // Closes the connection and ends the server. Safe to call again.
  void Stop();

  bool running() const { return display_ != nullptr; }
  // ":N", for the DISPLAY of the programs under test.
  const std::string& display_name() const { return display_name_; }
  Display* display() const { return display_; }
  const std::string& error() const { return error_; }

 private:
  std::unique_ptr<TempDir> folder_;
  ServerProcess process_;
  std::string display_name_;
  Display* display_ = nullptr;
  std::string error_;
};

// The fixture of a suite whose tests share one private X server, started
// before the suite's first test and ended after its last. A suite with more
// to set up calls these from its own SetUpTestSuite and TearDownTestSuite,
// and its own SetUp calls XvfbSuite::SetUp. Every test fails at once when
// the server did not start.
class XvfbSuite : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static const XvfbServer& server();
  static Display* display() { return server().display(); }
};

// The error code of the most recent Xlib error on any connection, 0 if none;
// ClearXError resets it.
extern int last_x_error;
void ClearXError();

// The 32-bit items of a window's CARDINAL property `name`; empty where it is
// missing.
std::vector<uint32_t> CardinalProperty(Display* display, Window window,
                                       const std::string& name);

// WM_NAME and _NET_WM_NAME of a window, "" where the property is missing.
std::string WmName(Display* display, Window window);
std::string NetWmName(Display* display, Window window);

// The class part of a window's WM_CLASS, by which docks and task bars match
// it to its desktop entry; "" where the property is missing.
std::string WmClass(Display* display, Window window);

// Every window in the tree under the root whose WM_NAME or _NET_WM_NAME is
// `name`.
std::vector<Window> FindWindowsNamed(Display* display, const std::string& name);

// Those of them that are mapped and viewable.
std::vector<Window> ViewableWindowsNamed(Display* display,
                                         const std::string& name);

// A window's contents, read back from the screen with XGetImage, as 0xRRGGBB
// words, top row first. Empty if the window cannot be read (not viewable,
// gone).
std::vector<uint32_t> CaptureWindowRgb(Display* display, Window window);

// What a window manager sends when the user closes a window: a ClientMessage
// WM_PROTOCOLS with WM_DELETE_WINDOW. Waits until the server has it.
void SendDeleteWindow(Display* display, Window window);

// True if the window lists WM_DELETE_WINDOW in its WM_PROTOCOLS, i.e. asks
// to be told of a close instead of being killed.
bool TakesDeleteWindow(Display* display, Window window);

#endif  // JULIA_TESTS_SUPPORT_XVFB_H_
