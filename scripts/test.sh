#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test, then
# the checked builds and source checks.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

install_missing_packages "${VIEWER_PACKAGES[@]}" libgtest-dev \
  libbenchmark-dev xvfb xauth libx11-dev libxtst-dev clang clang-tidy \
  clang-format libclang-rt-14-dev llvm valgrind "${PACKAGE_TOOLS[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure --no-tests=error -j "$(nproc)"
# The Debian package, made and checked in a Release folder of its own.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release \
  -DJULIA_PACKAGE_TESTS=ON -DJULIA_BENCHMARKS=OFF
cmake --build build-package -j "$(nproc)"
ctest --test-dir build-package -L package --output-on-failure \
  --no-tests=error -j "$(nproc)"
bash scripts/checks.sh
