#include "support/wine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

bool WineSession::Start() {
  if (!server_.Start()) {
    error_ = "no X server: " + server_.error();
    return false;
  }
  if (MakePrefix()) return true;
  // Now and then Wine fails to make a new prefix before any program of ours
  // has run in it ("could not load kernel32.dll"), and a second, fresh one
  // is made at once. Only a second failure fails the test; a first one is
  // still told on the test's output.
  const std::string first = error_;
  EndPrefix();
  if (MakePrefix()) {
    std::printf("A first Wine prefix could not be made; a second was.\n%s\n",
                first.c_str());
    return true;
  }
  error_ = first + "\nand again:\n" + error_;
  return false;
}

bool WineSession::MakePrefix() {
  folder_ = std::make_unique<TempDir>();
  dir_ = folder_->path();
  if (!std::filesystem::is_directory(dir_)) {
    error_ = "no folder for the prefix";
    return false;
  }
  std::filesystem::create_directory(dir_ + "/home");
  // The programs Wine starts in the background (wineserver, services.exe,
  // explorer.exe and the rest) inherit this process's standard error.
  const int log = open((dir_ + "/wine.log").c_str(),
                       O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log >= 0) {
    if (saved_stderr_ < 0) saved_stderr_ = dup(STDERR_FILENO);
    dup2(log, STDERR_FILENO);
    close(log);
  }
  const ChildResult boot = Wine({"wineboot", "--init"});
  if (!boot.exited || boot.status != 0 || !WaitForServer()) {
    error_ = "wineboot failed in " + dir_ + ":\n" + LogTail();
    return false;
  }
  return true;
}

void WineSession::EndPrefix() {
  if (!dir_.empty()) {
    RunProgram(WINESERVER_PROGRAM, {"-k"}, Env());
    RunProgram(WINESERVER_PROGRAM, {"-w"}, Env());
    folder_.reset();
    dir_.clear();
  }
}

void WineSession::Stop() {
  EndPrefix();
  if (saved_stderr_ >= 0) {
    dup2(saved_stderr_, STDERR_FILENO);
    close(saved_stderr_);
    saved_stderr_ = -1;
  }
  server_.Stop();
}

std::vector<std::string> WineSession::Env(
    const std::vector<std::string>& extra) const {
  std::vector<std::string> env = {
      "WINEPREFIX=" + dir_ + "/prefix",
      "HOME=" + dir_ + "/home",
      // No Mono and no Gecko, so Wine asks nothing and downloads nothing;
      // no menu builder, which would write desktop entries into HOME.
      "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d",
      "WINEDEBUG=-all",
      "DISPLAY=" + server_.display_name(),
      "WAYLAND_DISPLAY=",
      "SDL_VIDEODRIVER=",
  };
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

ChildResult WineSession::Wine(const std::vector<std::string>& args,
                              const std::vector<std::string>& extra_env) const {
  return RunProgram(WINE_PROGRAM, args, Env(extra_env));
}

bool WineSession::WaitForServer() const {
  const ChildResult settled = RunProgram(WINESERVER_PROGRAM, {"-w"}, Env());
  return settled.exited && settled.status == 0;
}

bool WineSession::ProgramRunning(const std::string& exe) const {
  const std::string prefix = "WINEPREFIX=" + dir_ + "/prefix";
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string proc = entry.path().string();
    const std::string cmdline = ReadFile(proc + "/cmdline");
    const std::string program = cmdline.substr(0, cmdline.find('\0'));
    if (program.size() < exe.size() ||
        program.compare(program.size() - exe.size(), exe.size(), exe) != 0) {
      continue;
    }
    std::istringstream environ(ReadFile(proc + "/environ"));
    std::string variable;
    while (std::getline(environ, variable, '\0')) {
      if (variable == prefix) return true;
    }
  }
  return false;
}

std::string WineSession::DriveC(const std::string& path) const {
  return dir_ + "/prefix/drive_c/" + path;
}

std::string WineSession::LogTail() const {
  return ReadFileEnd(dir_ + "/wine.log");
}

std::vector<Window> ViewableTopLevelWindows(Display* display) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> viewable;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children,
                 &count) == 0) {
    return viewable;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable &&
        (attributes.width > 1 || attributes.height > 1)) {
      viewable.push_back(children[i]);
    }
  }
  if (children != nullptr) XFree(children);
  return viewable;
}
