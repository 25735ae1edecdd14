#!/usr/bin/env bash
# Cross-builds julia-viewer and its tests for arm64 (aarch64) Linux into
# build-arm64/, through cmake/aarch64-linux-gnu.cmake, and runs the whole test
# suite there under qemu's user-mode emulator: the real arm64 program on
# Debian's arm64 SDL2 and Mesa, headless and on a private Xvfb. Then builds
# the viewer alone with clang for arm64 (build-arm64-clang/) and checks that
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

cmake -S . -B build-arm64-clang --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DJULIA_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER_TARGET=aarch64-linux-gnu \
  -DCMAKE_CXX_COMPILER_TARGET=aarch64-linux-gnu >/dev/null
cmake --build build-arm64-clang --target julia-viewer -j "$jobs"
echo "fused multiply-adds in the escape loop, clang: $(fused build-arm64-clang/julia-viewer)"

# The clang viewer's finished frame, read back by the spy of build-arm64;
# -E gives the emulated program alone the preload. A hang fails the step.
image=build-arm64-clang/image.raw
rm -f "$image"
env -u DISPLAY -u WAYLAND_DISPLAY timeout -k 10 600 qemu-aarch64-static \
  -E LD_PRELOAD="$PWD/build-arm64/tests/libsdl_spy.so" \
  -E SDL_VIDEODRIVER=offscreen -E JULIA_SPY_NO_DELAY=1 \
  -E JULIA_SPY_QUIT_AT_POLL=66 -E JULIA_SPY_DUMP_AT_UPDATE=64 \
  -E JULIA_SPY_DUMP="$PWD/$image" build-arm64-clang/julia-viewer
# FNV-1a 64 of the file, as scripts/checks.sh computes it; the golden is the
# one of tests/julia_pass_test.
hash=$(perl -e 'use integer; local $/; open(my $f, "<:raw", $ARGV[0]) or die;
  my $h = -3750763034362895579;  # 0xcbf29ce484222325
  $h = ($h ^ $_) * 1099511628211 for unpack("C*", <$f>);
  printf("%016x\n", $h);' "$image")
echo "clang arm64 finished image: FNV-1a $hash"
if [ "$hash" != ae9e6f84e854ab37 ]; then
  echo "differs from the golden ae9e6f84e854ab37"
  exit 1
fi
