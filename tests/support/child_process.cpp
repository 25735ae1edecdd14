#include "support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

#ifdef JULIA_EMULATOR
// A cross build's programs run under the emulator its tests run under: there
// may be no binfmt registration to start them through it otherwise.
const char* const kEmulator[] = {JULIA_EMULATOR};
#endif

std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      text.append(chunk, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fd);
  return text;
}

ChildResult Wait(int pid, int out_fd) {
  ChildResult result;
  result.out = ReadAll(out_fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  return result;
}

// Forks with the child's standard output going into a pipe. Returns the pid
// (0 in the child, -1 on failure) and, in the parent, the read end in *out_fd.
int ForkCapturingStdout(int* out_fd) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::fflush(stdout);
  const int pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    return 0;
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  *out_fd = fds[0];
  return pid;
}

// Starts `command` (the program, then its arguments) with `env` applied, as
// StartProgram does. With `search_path` the program is looked for on the
// PATH (execvp); without, it is run from the path given (execv), which
// never hands a file it cannot execute to the shell instead.
int StartCommand(const std::vector<std::string>& command,
                 const std::vector<std::string>& env, bool search_path,
                 int* out_fd) {
  const int pid = ForkCapturingStdout(out_fd);
  if (pid == 0) {
    ApplyEnv(env);
    std::vector<char*> argv;
    for (const std::string& word : command) {
      argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    if (search_path) {
      execvp(argv[0], argv.data());
      std::perror("execvp");
    } else {
      execv(argv[0], argv.data());
      std::perror("execv");
    }
    _exit(127);
  }
  return pid;
}

}  // namespace

ChildResult RunInChild(const std::function<void()>& body) {
  int out_fd = -1;
  const int pid = ForkCapturingStdout(&out_fd);
  if (pid < 0) return ChildResult();
  if (pid == 0) {
    body();
    std::fflush(stdout);
    _exit(99);
  }
  return Wait(pid, out_fd);
}

int StartProgram(const std::string& program,
                 const std::vector<std::string>& args,
                 const std::vector<std::string>& env, int* out_fd) {
  std::vector<std::string> command;
#ifdef JULIA_EMULATOR
  command.assign(std::begin(kEmulator), std::end(kEmulator));
#endif
  command.push_back(program);
  command.insert(command.end(), args.begin(), args.end());
  return StartCommand(command, env, /*search_path=*/false, out_fd);
}

ChildResult RunHostProgram(const std::string& program,
                           const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  std::vector<std::string> command = {program};
  command.insert(command.end(), args.begin(), args.end());
  int out_fd = -1;
  const int pid = StartCommand(command, env, /*search_path=*/true, &out_fd);
  if (pid < 0) return ChildResult();
  return Wait(pid, out_fd);
}

ChildResult RunProgram(const std::string& program,
                       const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
  int out_fd = -1;
  const int pid = StartProgram(program, args, env, &out_fd);
  if (pid < 0) return ChildResult();
  return Wait(pid, out_fd);
}

bool StillRunning(int pid) {
  siginfo_t info;
  info.si_pid = 0;
  return waitid(P_PID, static_cast<id_t>(pid), &info,
                WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

bool WaitUntil(std::chrono::milliseconds patience,
               const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(2000);
  }
  return true;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReadFileEnd(const std::string& path) {
  const std::string text = ReadFile(path);
  const size_t keep = 4000;
  return text.size() > keep ? text.substr(text.size() - keep) : text;
}

std::string DesktopEntryValue(const std::string& path, const std::string& key) {
  std::istringstream file(ReadFile(path));
  bool in_group = false;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] == '[') {
      in_group = line == "[Desktop Entry]";
    } else if (in_group && line.compare(0, key.size() + 1, key + "=") == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return "";
}
