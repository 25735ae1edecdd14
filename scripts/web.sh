#!/usr/bin/env bash
# The browser build: installs what is missing, then runs the `web` workflow
# of CMakePresets.json. It builds julia-viewer with Emscripten (SDL2 built
# from Debian's own source package of the version the Linux build uses, and
# kept in ~/.cache/julia-viewer) into the static site build-web/site/, and
# tests it in headless Chromium. Serve the site with
#
#   python3 -m http.server -d build-web/site
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

# emscripten builds, chromium runs the tests, driven by selenium through
# chromium-driver (iproute2 and util-linux give each run a private
# network); libsdl2-dev names the version of SDL to build, and dpkg-dev
# unpacks its source; disorderfs and diffoscope check the site's bytes.
install_missing_packages "${VIEWER_PACKAGES[@]}" emscripten chromium \
  chromium-driver python3 python3-selenium iproute2 util-linux dpkg-dev git \
  disorderfs fuse3 diffoscope-minimal
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
cmake --workflow --preset web
