#!/usr/bin/env bash
# Installs what the viewer needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

install_missing_packages "${VIEWER_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target julia-viewer -j "$(nproc)"
exec ./build/julia-viewer
