#ifndef JULIA_TESTS_SUPPORT_CHILD_PROCESS_H_
#define JULIA_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/environment.h"

// How a child process ended and what it wrote on standard output.
struct ChildResult {
  bool exited = false;  // ended by exit or return from main, not by a signal
  int status = -1;      // the exit status when `exited`
  std::string out;      // everything written to standard output
};

// Runs `body` in a forked child whose standard output is captured. A body
// that returns makes the child exit with status 99, which no program path
// uses, so a test can tell "returned" from "exited".
ChildResult RunInChild(const std::function<void()>& body);

// Runs `program` with `args` (argv[1] onward) and with `env` added to this
// process's environment ("NAME=value"; "NAME=" with nothing after it removes
// NAME). Waits for it to end. In a cross build whose tests run under an
// emulator, the program runs under the same emulator.
ChildResult RunProgram(const std::string& program,
                       const std::vector<std::string>& args,
                       const std::vector<std::string>& env);

// The same for one of this machine's own tools (swaymsg, grim), found on the
// PATH and never run under a cross build's emulator.
ChildResult RunHostProgram(const std::string& program,
                           const std::vector<std::string>& args,
                           const std::vector<std::string>& env);

// RunProgram without waiting: returns the child's pid, and the read end of
// its standard output in *out_fd. ViewerProcess watches and collects it.
int StartProgram(const std::string& program,
                 const std::vector<std::string>& args,
                 const std::vector<std::string>& env, int* out_fd);

// True while child `pid` has not ended; leaves an ended child to be
// collected.
bool StillRunning(int pid);

// How long the tests wait for anything at the most: a server to be ready, a
// window to appear, a program to end. It only turns a hang into a failure,
// so it is long enough for a loaded machine, qemu and Wine; a test that
// fails fails long before it.
constexpr std::chrono::milliseconds kPatience = std::chrono::minutes(2);

// Calls `done` every few milliseconds until it returns true (then returns
// true) or `patience` has passed (then false). The bound only turns a hang
// into a failure; nothing may depend on how soon `done` comes true.
bool WaitUntil(std::chrono::milliseconds patience,
               const std::function<bool()>& done);

// The whole contents of a file, or "" if it cannot be read.
std::string ReadFile(const std::string& path);

// The last few kB of a file, for a failure's message: the end of a server's
// log, say.
std::string ReadFileEnd(const std::string& path);

// The value of `key` in the [Desktop Entry] group of a desktop entry file;
// "" if it has none.
std::string DesktopEntryValue(const std::string& path, const std::string& key);

#endif  // JULIA_TESTS_SUPPORT_CHILD_PROCESS_H_
