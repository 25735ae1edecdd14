#!/usr/bin/env bash
# Cross-builds julia-viewer and its tests for arm64 (aarch64) Linux into
# build-arm64/, through cmake/aarch64-linux-gnu.cmake, and runs the whole test
# suite there under qemu's user-mode emulator: the real arm64 program on
# Debian's arm64 SDL2 and Mesa, headless and on a private Xvfb. Then builds
# the viewer with clang for arm64 (build-arm64-clang/) and checks that
# it draws the same finished image.
#
# Installs what is missing first: the cross compiler, qemu, and Debian's own
# arm64 SDL2, Mesa, GoogleTest and X libraries through multiarch, beside the
# amd64 ones. Both build folders are kept, so a second run only rebuilds what
# changed. JOBS limits the parallel builds and tests (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
jobs=${JOBS:-$(nproc)}

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" dpkg --add-architecture arm64
fi
install_missing_packages g++-aarch64-linux-gnu qemu-user-static clang cmake \
  make xvfb xauth libsdl2-dev:arm64 libegl-mesa0:arm64 libgl1-mesa-dri:arm64 \
  libgtest-dev:arm64 libx11-dev:arm64 libxtst-dev:arm64

toolchain=cmake/aarch64-linux-gnu.cmake
cmake -S . -B build-arm64 --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DJULIA_BENCHMARKS=OFF
cmake --build build-arm64 -j "$jobs"
# The toolchain's emulator runs every test program, and they start the viewer
# through it in turn.
# The sources' formatting is the lint preset's and no platform's.
ctest --test-dir build-arm64 -LE '^format$' --output-on-failure \
  --no-tests=error -j "$jobs"

# gcc contracts a*b+c into fused multiply-adds by default, clang only within
# one expression; neither may change the image.
fused() {
  aarch64-linux-gnu-objdump -d --no-show-raw-insn -C "$1" |
    awk '/^[0-9a-f]+ <.*>:$/ { inside = /<(JuliaEscapeSteps|RenderJuliaPass)\(/ }
         inside && /\tf(n?madd|n?msub|mla|mls)\t/ { n++ }
         END { print n + 0 }'
}
echo "fused multiply-adds in the escape loop, gcc: $(fused build-arm64/julia-viewer)"

# The clang build runs the test the image presets run: the real program's
# finished frame against the golden hash, under the emulator.
cmake -S . -B build-arm64-clang --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DJULIA_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER_TARGET=aarch64-linux-gnu \
  -DCMAKE_CXX_COMPILER_TARGET=aarch64-linux-gnu >/dev/null
cmake --build build-arm64-clang --target julia-viewer sdl_spy \
  finished_image_test -j "$jobs"
echo "fused multiply-adds in the escape loop, clang: $(fused build-arm64-clang/julia-viewer)"
ctest --test-dir build-arm64-clang -L '^image$' --output-on-failure \
  --no-tests=error
