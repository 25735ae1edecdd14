/*
 * Runs a headless sway for tests and looks at it from outside. Start writes a config into a fresh
 * runtime folder, launches sway through process_ and waits until FindSockets has seen both of its
 * sockets. Their names feed ClientEnv, the environment of the clients RunClient runs: swaymsg for
 * the window tree, grim for pixels. Stop forgets folder and sockets, so queries belong between a
 * successful Start and Stop.
 */
#include "support/sway.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/child_process.h"

namespace {

// sway's rules: the viewer's window keeps the size it asks for, at the
// output's corner, with nothing drawn around it. Without Xwayland the
// program cannot end up on X by mistake.
const char kConfig[] =
    "xwayland disable\n"
    "default_border none\n"
    "for_window [title=\"^Julia$\"] floating enable, border none, "
    "move position 0 0\n";

bool EndsWith(const std::string& text, const std::string& end) {
  // The size check comes first because the subtraction would wrap around for a shorter text.
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsSocket(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Gives 0 for a missing rectangle or field, so a node without deco_rect adds nothing to a border.
int Int(const nlohmann::json& node, const char* rect, const char* field) {
  const auto it = node.find(rect);
  if (it == node.end() || !it->is_object()) return 0;
  return it->value(field, 0);
}

std::string Text(const nlohmann::json& node, const char* field) {
  const auto it = node.find(field);
  return it != node.end() && it->is_string() ? it->get<std::string>() : "";
}

void CollectTitled(const nlohmann::json& node, const std::string& title,
                   std::vector<SwayWindow>* found) {
  if (!node.is_object()) return;
  // A workspace can bear the same name as a window, so its type rules it out.
  if (Text(node, "name") == title && Text(node, "type") != "workspace") {
    SwayWindow window;
    // window_rect is relative to rect, so the sum places the content: rect x 10 and window_rect x
    // 2 give 12.
    window.x = Int(node, "rect", "x") + Int(node, "window_rect", "x");
    window.y = Int(node, "rect", "y") + Int(node, "window_rect", "y");
    window.width = Int(node, "window_rect", "width");
    window.height = Int(node, "window_rect", "height");
    // In the i3 way, sway leaves the title bar out of a window's rect.
    window.border_width = Int(node, "rect", "width") - window.width;
    // With rect height 484, window_rect height 480 and deco_rect height 20 this gives 24.
    window.border_height = Int(node, "rect", "height") - window.height +
                           Int(node, "deco_rect", "height");
    window.app_id = Text(node, "app_id");
    window.shell = Text(node, "shell");
    window.floating = Text(node, "type") == "floating_con";
    found->push_back(window);
  }
  // Floating windows sit in a list of their own, and the config makes the viewer's window float.
  for (const char* children : {"nodes", "floating_nodes"}) {
    const auto it = node.find(children);
    if (it == node.end() || !it->is_array()) continue;
    for (const nlohmann::json& child : *it) {
      CollectTitled(child, title, found);
    }
  }
}

// The rest of a PPM header after its magic number: whitespace, then a
// number. -1 if there is none.
long PpmNumber(const std::string& data, size_t* at) {
  while (*at < data.size() &&
         std::isspace(static_cast<unsigned char>(data[*at])) != 0) {
    ++*at;
  }
  long value = -1;
  // "640" goes 6, 64, 640, and *at stops on the byte after it.
  while (*at < data.size() &&
         std::isdigit(static_cast<unsigned char>(data[*at])) != 0) {
    value = (value < 0 ? 0 : value * 10) + (data[*at] - '0');
    ++*at;
  }
  return value;
}

// The sockets sway names itself: wayland-N, the first N free, and
// sway-ipc.<uid>.<pid>.sock; "" for one that is not there yet.
void FindSockets(const std::string& dir, std::string* wayland_display,
                 std::string* ipc_socket) {
  DIR* folder = opendir(dir.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    // wayland-1.lock shares the prefix, so suffix and file type are checked too. The bare name is
    // kept, as clients look it up in XDG_RUNTIME_DIR; the IPC socket is kept with its full path.
    if (name.compare(0, 8, "wayland-") == 0 && !EndsWith(name, ".lock") &&
        IsSocket(dir + "/" + name)) {
      *wayland_display = name;
    } else if (name.compare(0, 9, "sway-ipc.") == 0 &&
               EndsWith(name, ".sock") && IsSocket(dir + "/" + name)) {
      *ipc_socket = dir + "/" + name;
    }
  }
  closedir(folder);
}

}  // namespace

bool SwayServer::Start() {
  // Also empties the socket names; left from an earlier run, they would make the ready check pass
  // at once.
  Stop();
  error_.clear();
  folder_ = std::make_unique<TempDir>();
  dir_ = folder_->path();
  struct stat made;
  if (stat(dir_.c_str(), &made) != 0 || !S_ISDIR(made.st_mode)) {
    error_ = "cannot make a runtime folder";
    // Stop leaves error_ as it is, so the reason outlasts the clean-up.
    Stop();
    return false;
  }
  ServerCommand command;
  const std::string config = dir_ + "/config";
  // The temporary stream closes at the end of the statement, so the file is written out before
  // sway starts.
  std::ofstream(config) << kConfig;
  command.argv = {"sway", "--config", config};
  command.log = dir_ + "/sway.log";
  // sway refuses to run as root. The folder becomes the runtime folder of
  // the user it runs as: it must own it, and only it may use it.
  if (getuid() == 0) {
    command.user = "nobody";
    const passwd* nobody = getpwnam(command.user.c_str());
    if (nobody == nullptr) {
      error_ = "as root, sway runs as nobody, and there is no such user";
      Stop();
      return false;
    }
    if (chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
      error_ = "chown " + dir_ + ": " + std::strerror(errno);
      Stop();
      return false;
    }
  }
  // The headless backend and the software renderer need no screen or GPU; the empty entries remove
  // the display session the test itself may run in.
  command.env = {
      "XDG_RUNTIME_DIR=" + dir_,
      "HOME=" + dir_,
      "WLR_BACKENDS=headless",
      "WLR_RENDERER=pixman",
      "WLR_LIBINPUT_NO_DEVICES=1",
      "DISPLAY=",
      "WAYLAND_DISPLAY=",
      "WAYLAND_SOCKET=",
      "SWAYSOCK=",
  };
  if (!process_.Start("sway", command, [&] {
        FindSockets(dir_, &wayland_display_, &ipc_socket_);
        return !wayland_display_.empty() && !ipc_socket_.empty();
      })) {
    // The message already holds the end of the log, which lies in the folder that Stop gives up.
    error_ = process_.error();
    Stop();
    return false;
  }
  return true;
}

void SwayServer::Stop() {
  // The process goes first, as it uses the folder until it ends.
  process_.Stop();
  folder_.reset();
  dir_.clear();
  wayland_display_.clear();
  ipc_socket_.clear();
}

std::vector<std::string> SwayServer::ClientEnv() const {
  return {
      "XDG_RUNTIME_DIR=" + dir_,
      "WAYLAND_DISPLAY=" + wayland_display_,
      "SWAYSOCK=" + ipc_socket_,
      "DISPLAY=",
  };
}

bool SwayServer::RunClient(const char* program,
                           const std::vector<std::string>& args,
                           std::string* out) const {
  const ChildResult result = RunHostProgram(program, args, ClientEnv());
  if (out != nullptr) *out = result.out;
  return result.exited && result.status == 0;
}

bool SwayServer::Msg(const std::vector<std::string>& args,
                     std::string* out) const {
  return RunClient("swaymsg", args, out);
}

std::vector<SwayWindow> SwayServer::WindowsTitled(
    const std::string& title) const {
  std::string tree;
  std::vector<SwayWindow> found;
  if (!Msg({"-t", "get_tree"}, &tree)) return found;
  // Text that does not parse gives a discarded value, which is no object, so found stays empty.
  const nlohmann::json root =
      nlohmann::json::parse(tree, nullptr, /*allow_exceptions=*/false);
  CollectTitled(root, title, &found);
  return found;
}

std::vector<uint32_t> SwayServer::Capture(int x, int y, int width,
                                          int height) const {
  std::ostringstream geometry;
  geometry << x << "," << y << " " << width << "x" << height;
  std::string ppm;
  if (!RunClient("grim", {"-t", "ppm", "-g", geometry.str(), "-"}, &ppm)) {
    return {};
  }
  // Binary PPM: "P6", width, height, the largest value (255), one
  // whitespace, then three bytes a pixel.
  size_t at = 2;
  // The || chain reads the numbers in file order: in "P6\n640 480\n255\n" at moves from 2 to 6, 10
  // and 14.
  if (ppm.compare(0, 2, "P6") != 0 || PpmNumber(ppm, &at) != width ||
      PpmNumber(ppm, &at) != height || PpmNumber(ppm, &at) != 255) {
    return {};
  }
  // Exactly one byte, 14 to 15 in that header: a pixel byte may itself look like whitespace. The
  // check after it keeps the subtraction below from wrapping.
  ++at;
  if (at > ppm.size()) return {};
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (ppm.size() - at != 3 * count) return {};
  std::vector<uint32_t> rgb(count);
  const auto* bytes = reinterpret_cast<const unsigned char*>(ppm.data() + at);
  for (size_t i = 0; i < count; ++i) {
    // The bytes 12 34 56 (hex) become 0x123456, with the top byte zero.
    rgb[i] = static_cast<uint32_t>(bytes[3 * i]) << 16 |
             static_cast<uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  }
  return rgb;
}
