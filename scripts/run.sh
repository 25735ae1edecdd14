#!/usr/bin/env bash
# Installs what the viewer needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

install_missing_packages "${VIEWER_PACKAGES[@]}"
# build/ is also the folder of the default preset, which fails on warnings;
# a newer compiler's new warning must not keep the viewer from starting.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF
cmake --build build --target julia-viewer -j "$(nproc)"
# With no display at all (an ssh session, say) SDL would fall back to its
# offscreen driver, and the viewer would run unseen until killed.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
  echo "run.sh: there is no display (DISPLAY and WAYLAND_DISPLAY are unset):" \
    "run it from a desktop session, or headless with" \
    "SDL_VIDEODRIVER=offscreen bash scripts/run.sh" >&2
  exit 1
fi
exec ./build/julia-viewer
