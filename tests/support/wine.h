#ifndef JULIA_TESTS_SUPPORT_WINE_H_
#define JULIA_TESTS_SUPPORT_WINE_H_

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"  // Xlib, after GoogleTest

// Wine makes its prefix in about 12 s and starts a program in a few; the
// bound only turns a hang into a failure.
constexpr auto kWinePatience = std::chrono::seconds(120);

// A Wine prefix of one test's own, with a private Xvfb for its windows and a
// HOME of its own (Wine's menu builder, which would write there, is turned
// off as well). Stop, which the destructor calls, ends every process of the
// prefix before it removes the prefix, on every path: a process left behind
// would hold on to whatever it inherited. Wine's own messages go to a log in
// the prefix's folder, not to the test's standard error, which CTest reads
// to its end.
class WineSession {
 public:
  WineSession() = default;
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;
  ~WineSession() { Stop(); }

  // Starts the X server and makes the prefix; false, with the reason in
  // error(), if either fails.
  bool Start();
  // wineserver -k, then wineserver -w; removes the folder. Safe to call
  // again.
  void Stop();

  // The environment of every Wine command, `extra` added after it.
  std::vector<std::string> Env(
      const std::vector<std::string>& extra = {}) const;
  // `wine ARGS...`, waited for.
  ChildResult Wine(const std::vector<std::string>& args,
                   const std::vector<std::string>& extra_env = {}) const;
  // `wine ARGS...`, not waited for: the pid, its standard output in *out_fd.
  int StartWine(const std::vector<std::string>& args,
                const std::vector<std::string>& extra_env, int* out_fd) const;
  // wineserver -w: waits until every program of the prefix has ended.
  bool WaitForServer() const;
  // True while a process of this prefix runs whose command line ends in
  // `exe` (a Windows program's file name, like "julia-viewerw.exe").
  bool ProgramRunning(const std::string& exe) const;

  // The Unix path of a path on the prefix's drive C:, given from there on:
  // DriveC("Program Files") is .../drive_c/Program Files.
  std::string DriveC(const std::string& path) const;
  // The HOME the prefix's programs are given.
  std::string Home() const { return dir_ + "/home"; }
  Display* display() const { return server_.display(); }
  const std::string& error() const { return error_; }
  // The last lines of Wine's own log, for a failure's message.
  std::string LogTail() const;

 private:
  XvfbServer server_;
  std::unique_ptr<TempDir> folder_;
  std::string dir_;  // folder_'s path while there is one
  std::string error_;
  int saved_stderr_ = -1;
};

// Every window whose name is `name` and that is mapped and viewable.
std::vector<Window> ViewableWindowsNamed(Display* display,
                                         const std::string& name);

// The top-level windows (the root's children) that are viewable and bigger
// than Wine's 1 x 1 helper windows: what a user sees on the screen.
std::vector<Window> ViewableTopLevelWindows(Display* display);

// Waits until `window` shows the viewer's finished image, pixel for pixel
// (then returns ""), or until it shows the last pass of the refinement with
// any pixel wrong, or `running` turns false, or patience runs out (then
// returns what it saw). A wrong image therefore fails as soon as it is
// complete.
std::string WaitForFinishedImage(Display* display, Window window,
                                 const std::function<bool()>& running);

#endif  // JULIA_TESTS_SUPPORT_WINE_H_
