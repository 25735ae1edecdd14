#!/usr/bin/env bash
# Installs what making the Debian package needs (dpkg-shlibdeps and file find
# the libraries it links, git dates it by the last commit, python3 sets the
# file modes in its archive), builds the viewer in Release in build/ and
# makes build/julia-viewer_<version>_<architecture>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

install_missing_packages "${VIEWER_PACKAGES[@]}" dpkg-dev file git python3
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF
cmake --build build -j "$(nproc)"
(cd build && cpack -G DEB)
