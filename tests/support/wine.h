#ifndef JULIA_TESTS_SUPPORT_WINE_H_
#define JULIA_TESTS_SUPPORT_WINE_H_

#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"  // Xlib, after GoogleTest

// A Wine prefix of one test's own, with a private Xvfb for its windows and a
// HOME of its own (Wine's menu builder, which would write there, is turned
// off as well). Stop, which the destructor calls, ends every process of the
// prefix before it removes the prefix, on every path: a process left behind
// would hold on to whatever it inherited. Wine's own messages go to a log in
// the prefix's folder, not to the test's standard error, which CTest reads
// to its end.
//
// Wine's server is Wine's own: the first Wine command starts it, it ends by
// itself once the prefix's last program has, and `wineserver -k` and `-w`
// end it and wait for it. It is no ServerProcess: ended by a signal, it
// leaves the prefix's programs running, and as it ends by itself between
// two commands, the second would start one of its own anyway.
class WineSession {
 public:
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

// The top-level windows (the root's children) that are viewable and bigger
// than Wine's 1 x 1 helper windows: what a user sees on the screen.
std::vector<Window> ViewableTopLevelWindows(Display* display);

#endif  // JULIA_TESTS_SUPPORT_WINE_H_
