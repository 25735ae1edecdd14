// The Windows installer, julia-viewer-<version>-win64.exe, under Wine: each
// test installs it silently into a fresh prefix of its own and looks at what
// it left there, as files, shortcuts, registry and windows. The installer's
// exit status says little (a 32-bit stub under a 64-bit-only Wine exits 0
// having installed nothing), so every test checks what was installed.

// GoogleTest ahead of Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/golden_image.h"
#include "support/wine.h"

namespace {

namespace fs = std::filesystem;

const std::string kInstallDir = "C:\\Program Files\\Julia Set Viewer";
const std::string kPrograms =
    "ProgramData/Microsoft/Windows/Start Menu/Programs/";
const std::string kUninstallKey =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    "julia-viewer";
const std::string kVendorKey = "HKLM\\Software\\The julia-viewer developers";

// The files of a folder, by name, without its subfolders.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Everything under a folder, files and folders, as paths relative to it.
std::set<std::string> TreeOf(const std::string& folder) {
  std::set<std::string> paths;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    paths.insert(fs::relative(entry.path(), folder).string());
  }
  return paths;
}

// The lines of a text, CR LF or LF, sorted.
std::multiset<std::string> LinesOf(const std::string& text) {
  std::multiset<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.insert(line);
  }
  return lines;
}

// The lines of `a` that `b` lacks.
std::vector<std::string> operator-(const std::multiset<std::string>& a,
                                   const std::multiset<std::string>& b) {
  std::vector<std::string> only;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(),
                      std::back_inserter(only));
  return only;
}

// users/<name>/Temp/~nsuN.tmp, and nothing in it.
bool IsUninstallersTempFolder(const std::string& path) {
  const fs::path p(path);
  const std::string name = p.filename().string();
  return p.parent_path().filename() == "Temp" && name.rfind("~nsu", 0) == 0 &&
         name.size() > 8 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// What a shell link (.lnk) points at, as lnkinfo (liblnk) reads it from the
// file: the target's local path and the working folder.
struct Shortcut {
  std::string target;
  std::string working_dir;
};

Shortcut ReadShortcut(const std::string& path) {
  const ChildResult info = RunHostProgram(LNKINFO_PROGRAM, {path}, {});
  Shortcut shortcut;
  if (!info.exited || info.status != 0) return shortcut;
  // "\tLocal path\t\t\t: C:\...", a field a line.
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::string field = line.substr(0, colon);
    field.erase(std::remove(field.begin(), field.end(), '\t'), field.end());
    if (field == "Local path") shortcut.target = line.substr(colon + 2);
    if (field == "Working directory") {
      shortcut.working_dir = line.substr(colon + 2);
    }
  }
  return shortcut;
}

class WineInstallerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wine_.Start()) << wine_.error();
    before_ = TreeOf(wine_.DriveC(""));
    before_registry_ = RegistryExport();
  }

  void TearDown() override {
    if (HasFailure()) std::cout << "Wine's log ends:\n" << wine_.LogTail();
    wine_.Stop();
  }

  // Runs the installer silently and waits until it and whatever it started
  // have ended.
  void Install() {
    const ChildResult result = wine_.Wine({JULIA_INSTALLER, "/S"});
    ASSERT_TRUE(result.exited);
    ASSERT_TRUE(wine_.WaitForServer());
  }

  void Uninstall() {
    const ChildResult result =
        wine_.Wine({kInstallDir + "\\Uninstall.exe", "/S"});
    ASSERT_TRUE(result.exited);
    // The uninstaller copies itself away, starts the copy and ends at once.
    ASSERT_TRUE(wine_.WaitForServer());
  }

  std::string InstallFolder() const {
    return wine_.DriveC("Program Files/Julia Set Viewer");
  }

  // `wine reg query KEY` as NAME -> "TYPE VALUE"; empty if there is no key.
  std::map<std::string, std::string> RegQuery(const std::string& key) const {
    const ChildResult result = wine_.Wine({"reg", "query", key});
    std::map<std::string, std::string> values;
    if (!result.exited || result.status != 0) return values;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
      line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
      // "    Name    REG_TYPE    value", four spaces apart.
      const size_t type = line.find("    REG_");
      if (line.rfind("    ", 0) != 0 || type == std::string::npos) continue;
      const std::string name = line.substr(4, type - 4);
      std::string rest = line.substr(type + 4);
      const size_t gap = rest.find("    ");
      if (gap != std::string::npos) rest.replace(gap, 4, " ");
      values[name] = rest;
    }
    return values;
  }

  bool KeyExists(const std::string& key) const {
    const ChildResult result = wine_.Wine({"reg", "query", key});
    return result.exited && result.status == 0;
  }

  // The machine's and the user's registry, as `wine reg export` writes them,
  // for a comparison before and after.
  std::string RegistryExport() const {
    std::string all;
    for (const char* root : {"HKLM\\Software", "HKCU\\Software"}) {
      const std::string file = wine_.DriveC("registry.reg");
      wine_.Wine({"reg", "export", root, "C:\\registry.reg", "/y"});
      // UTF-16, of which the names and values here need only the low bytes.
      std::string text = ReadFile(file);
      text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
      all += text;
      fs::remove(file);
    }
    return all;
  }

  // Nothing of the viewer is left in the prefix: its files and folders,
  // the Start Menu's, and its registry keys are all gone. The one thing an
  // NSIS uninstaller leaves is the empty folder in the user's Temp it ran
  // its copy from (~nsu1.tmp), which Windows removes at the next restart.
  void ExpectNothingLeft() {
    EXPECT_FALSE(fs::exists(InstallFolder()));
    EXPECT_FALSE(KeyExists(kUninstallKey));
    EXPECT_FALSE(KeyExists(kVendorKey));
    std::set<std::string> after = TreeOf(wine_.DriveC(""));
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before_.begin(),
                        before_.end(), std::back_inserter(added));
    added.erase(std::remove_if(added.begin(), added.end(),
                               [](const std::string& path) {
                                 return IsUninstallersTempFolder(path);
                               }),
                added.end());
    EXPECT_EQ(added, std::vector<std::string>{});
    EXPECT_EQ(LinesOf(RegistryExport()) - LinesOf(before_registry_),
              std::vector<std::string>{})
        << "registry lines the installation left";
    EXPECT_EQ(LinesOf(before_registry_) - LinesOf(RegistryExport()),
              std::vector<std::string>{})
        << "registry lines the uninstallation took";
  }

  // The installed files: the zip's, byte for byte, and the uninstaller.
  void ExpectTheZipsFiles() {
    std::set<std::string> want = FilesIn(JULIA_UNPACKED);
    want.insert("Uninstall.exe");
    EXPECT_EQ(FilesIn(InstallFolder()), want);
    for (const std::string& name : FilesIn(JULIA_UNPACKED)) {
      EXPECT_TRUE(ReadFile(InstallFolder() + "/" + name) ==
                  ReadFile(std::string(JULIA_UNPACKED) + "/" + name))
          << name << " differs from the zip's";
    }
  }

  // The Start Menu folder `folder` holds the viewer's shortcut and the
  // uninstaller's, and nothing else.
  void ExpectShortcutsIn(const std::string& folder) {
    const std::string where = wine_.DriveC(kPrograms + folder);
    EXPECT_EQ(FilesIn(where),
              (std::set<std::string>{"Julia Set Viewer.lnk", "Uninstall.lnk"}));
    const Shortcut viewer = ReadShortcut(where + "/Julia Set Viewer.lnk");
    EXPECT_EQ(viewer.target, kInstallDir + "\\julia-viewerw.exe");
    EXPECT_EQ(viewer.working_dir, kInstallDir);
    EXPECT_EQ(ReadShortcut(where + "/Uninstall.lnk").target,
              kInstallDir + "\\Uninstall.exe");
  }

  WineSession wine_;
  std::set<std::string> before_;
  std::string before_registry_;
};

TEST_F(WineInstallerTest, InstallsTheFilesTheShortcutsAndTheEntry) {
  ASSERT_NO_FATAL_FAILURE(Install());
  ExpectTheZipsFiles();
  ExpectShortcutsIn("Julia Set Viewer");

  // "Apps and features": its size in KiB, rounded down, as it reckons it.
  uintmax_t bytes = 0;
  for (const std::string& name : FilesIn(InstallFolder())) {
    bytes += fs::file_size(InstallFolder() + "/" + name);
  }
  char size[32];
  std::snprintf(size, sizeof size, "REG_DWORD 0x%jx", bytes / 1024);
  const std::map<std::string, std::string> want = {
      {"DisplayIcon", "REG_SZ " + kInstallDir + "\\julia-viewerw.exe"},
      {"DisplayName", "REG_SZ Julia Set Viewer"},
      {"DisplayVersion", "REG_SZ " JULIA_VERSION},
      {"EstimatedSize", size},
      {"NoModify", "REG_DWORD 0x1"},
      {"NoRepair", "REG_DWORD 0x1"},
      {"Publisher", "REG_SZ The julia-viewer developers"},
      {"StartMenu", "REG_SZ Julia Set Viewer"},
      {"UninstallString", "REG_SZ \"" + kInstallDir + "\\Uninstall.exe\""},
  };
  EXPECT_EQ(RegQuery(kUninstallKey), want);
  EXPECT_EQ(RegQuery(kVendorKey + "\\julia-viewer"),
            (std::map<std::string, std::string>{
                {"(Default)", "REG_SZ " + kInstallDir},
                {"Start Menu Folder", "REG_SZ Julia Set Viewer"},
            }));
  // Wine's menu builder, which would copy the shortcuts there, is off.
  EXPECT_EQ(FilesIn(wine_.Home()), std::set<std::string>{});
}

TEST_F(WineInstallerTest, StartsFromItsShortcutWithNoConsoleWindow) {
  ASSERT_NO_FATAL_FAILURE(Install());
  const std::string lnk =
      "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"
      "Julia Set Viewer\\Julia Set Viewer.lnk";
  const ChildResult start = wine_.Wine({"start", lnk});
  ASSERT_TRUE(start.exited);
  ASSERT_EQ(start.status, 0) << start.out;

  const auto running = [&] {
    return wine_.ProgramRunning("julia-viewerw.exe");
  };
  std::vector<Window> windows;
  ASSERT_TRUE(WaitUntil(kPatience, [&] {
    windows = ViewableWindowsNamed(wine_.display(), "Julia");
    return !windows.empty() || !running();
  }));
  ASSERT_EQ(windows.size(), 1u) << "no window named Julia";
  EXPECT_TRUE(WaitUntilShown(
      [&] { return CaptureWindowRgb(wine_.display(), windows[0]); }, running));
  // The viewer's window is all there is on the screen: no console window.
  EXPECT_EQ(ViewableTopLevelWindows(wine_.display()), windows);

  SendDeleteWindow(wine_.display(), windows[0]);
  EXPECT_TRUE(WaitUntil(kPatience, [&] { return !running(); }))
      << "julia-viewerw.exe still runs after its window was closed";
}

TEST_F(WineInstallerTest, UninstallRemovesEverything) {
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_TRUE(fs::exists(InstallFolder() + "/julia-viewerw.exe"));
  ASSERT_NO_FATAL_FAILURE(Uninstall());
  ExpectNothingLeft();
}

// A user who chose a Start Menu folder of their own (the installer keeps the
// choice in the registry, where a silent install reads it too), then installs
// over the installed copy, gets the installed copy replaced, and one
// uninstall removes all of it.
TEST_F(WineInstallerTest, InstallingOverAnInstalledCopyReplacesIt) {
  ASSERT_EQ(wine_
                .Wine({"reg", "add", kVendorKey + "\\julia-viewer", "/v",
                       "Start Menu Folder", "/d", "Graphics\\Fractals", "/f"})
                .status,
            0);
  ASSERT_NO_FATAL_FAILURE(Install());
  ExpectShortcutsIn("Graphics/Fractals");
  // The copy damaged, as a user might have left it.
  fs::remove(InstallFolder() + "/README.txt");
  std::ofstream(InstallFolder() + "/julia-viewer.exe") << "damaged";

  ASSERT_NO_FATAL_FAILURE(Install());
  ExpectTheZipsFiles();
  // The first copy's uninstaller ran first and took its folder with it.
  EXPECT_FALSE(fs::exists(wine_.DriveC(kPrograms + "Graphics")));
  ExpectShortcutsIn("Julia Set Viewer");
  EXPECT_EQ(RegQuery(kUninstallKey).at("StartMenu"), "REG_SZ Julia Set Viewer");

  ASSERT_NO_FATAL_FAILURE(Uninstall());
  ExpectNothingLeft();
}

}  // namespace
