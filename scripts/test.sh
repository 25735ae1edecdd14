#!/usr/bin/env bash
# Installs what the tests need, then runs every workflow of CMakePresets.json
# but the other platforms' (arm64*, windows*, web*: scripts/arm64.sh,
# scripts/windows.sh and scripts/web.sh run those, with what they need
# installed) side by side, each in a build folder of its own, and shows their
# output one after the other. Fails if any workflow failed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

install_missing_packages "${VIEWER_PACKAGES[@]}" libgtest-dev \
  libbenchmark-dev xvfb xauth libx11-dev libxtst-dev clang clang-tidy \
  clang-format libclang-rt-14-dev llvm valgrind sway grim nlohmann-json3-dev \
  "${PACKAGE_TOOLS[@]}"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
presets=$(cmake --list-presets=workflow | sed -n 's/^  "\([^"]*\)".*/\1/p' |
  grep -Ev '^(arm64|windows|web)(-|$)')
declare -A pids
for preset in $presets; do
  cmake --workflow --preset "$preset" >"$logs/$preset" 2>&1 &
  pids[$preset]=$!
done
summary=() failed=0
for preset in $presets; do
  status=PASS
  wait "${pids[$preset]}" || { status=FAIL; failed=1; }
  printf '\n==== %s: %s\n' "$preset" "$status"
  cat "$logs/$preset"
  summary+=("$status  $preset")
done
printf '\n==== Summary\n'
printf '%s\n' "${summary[@]}"
exit $failed
