#!/usr/bin/env bash
# The Windows build: installs what is missing, then runs the two Windows
# workflows of CMakePresets.json. `windows` cross-compiles julia-viewer for
# 64-bit Windows with mingw-w64 (SDL2 built from Debian's own source package
# of the version the Linux build uses, and kept in ~/.cache/julia-viewer),
# makes build-windows/julia-viewer-<version>-win64.zip and the installer
# julia-viewer-<version>-win64.exe beside it and checks them; `windows-wine`
# runs the unpacked zip's executables under Wine on a private Xvfb, and
# installs, starts and uninstalls the installer's in Wine prefixes.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

# wine64 runs the 64-bit executable; wine brings the `wine` command. Wine's
# X11 driver and its Direct3D load the X and OpenGL libraries at run time
# (libwine only recommends them), so they are named here too. dpkg-dev
# unpacks SDL's source, disorderfs and diffoscope check the packages' bytes.
# icoutils makes the icon, nsis the installer; python3-pefile reads the
# executables' resources back, libpng-dev the icon the window should show,
# liblnk-utils the installer's shortcuts.
install_missing_packages "${VIEWER_PACKAGES[@]}" g++-mingw-w64-x86-64-posix \
  wine wine64 libgl1 libxcomposite1 libxcursor1 libxi6 libxinerama1 \
  libxrandr2 libxrender1 xvfb xauth libx11-dev libgtest-dev dpkg-dev git \
  unzip disorderfs fuse3 diffoscope-minimal icoutils nsis python3-pefile \
  libpng-dev liblnk-utils
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
cmake --workflow --preset windows
cmake --workflow --preset windows-wine
