#ifndef JULIA_TESTS_SUPPORT_SERVER_PROCESS_H_
#define JULIA_TESTS_SUPPORT_SERVER_PROCESS_H_

#include <functional>
#include <string>
#include <vector>

// A server a test starts for itself (Xvfb, sway): one child process that
// runs until the test stops it.
//
// - Start returns true only once the server is ready, as the caller's
//   `ready` judges it. It returns false, with the reason and the end of the
//   server's log in error(), when the server could not be started, ended
//   before it was ready, or was not ready within kPatience; the server has
//   been stopped then.
// - Stop ends it on every path: SIGTERM, SIGKILL if it is still there after
//   10 s, and reaps it. The destructor stops it, and a test program that
//   dies without stopping it takes it along (PR_SET_PDEATHSIG), so no
//   server outlives its test or holds a test runner's output open.
// - Its standard output and error go to a log file, never to the test's.
//   A child that cannot open the log exits with status 125, one that cannot
//   become `user` with 126, one that cannot run the program with 127.
struct ServerCommand {
  // The program, looked for on the PATH, then its arguments.
  std::vector<std::string> argv;
  // Changes to the environment, NAME=value or NAME= to remove, as ApplyEnv
  // takes them.
  std::vector<std::string> env;
  // Where its standard error goes, and its standard output unless `output`
  // names a file of its own.
  std::string log;
  std::string output;
  // Run by the test as root, the server runs as this user instead; "" for
  // the test's own user.
  std::string user;
};

class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { Stop(); }

  // `name` names the server in error().
  bool Start(const std::string& name, const ServerCommand& command,
             const std::function<bool()>& ready);
  // Safe to call again, and when the server has ended by itself.
  void Stop();

  // Started, and not yet stopped or found ended.
  bool running();
  const std::string& error() const { return error_; }
  // The last few kB of its log.
  std::string LogTail() const;

 private:
  // True once the child has ended; reaps it then.
  bool Ended();
  void Fail(const std::string& what);

  int pid_ = -1;
  std::string name_;
  std::string log_;
  std::string error_;
  std::string how_ended_;  // "with status N" or "by signal N"
};

#endif  // JULIA_TESTS_SUPPORT_SERVER_PROCESS_H_
