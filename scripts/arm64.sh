#!/usr/bin/env bash
# arm64 (aarch64) Linux, tested from here under emulation: installs what is
# missing (the cross compiler, qemu, and Debian's own arm64 SDL2, Mesa,
# GoogleTest and X libraries through multiarch, beside the amd64 ones), then
# runs the arm64 workflows of CMakePresets.json: the whole test suite of the
# gcc build under qemu (build-arm64/), and the clang build's finished image
# (build-arm64-clang/).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

install_missing_packages g++-aarch64-linux-gnu qemu-user-static clang llvm \
  cmake make xvfb xauth libsdl2-dev:arm64 libegl-mesa0:arm64 \
  libgl1-mesa-dri:arm64 libgtest-dev:arm64 libx11-dev:arm64 libxtst-dev:arm64
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
cmake --workflow --preset arm64
cmake --workflow --preset arm64-clang
