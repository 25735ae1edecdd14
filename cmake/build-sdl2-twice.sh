#!/usr/bin/env bash
# Builds SDL2 from SOURCE with the given cmake options twice at once, in two
# folders, and installs it into PREFIX if both builds are the same bytes:
#
#   cmake/build-sdl2-twice.sh SOURCE PREFIX JOBS CMAKE_OPTION...
#
# Run by sdl2_from_source.cmake. Both builds install for PREFIX through a
# DESTDIR of their own, so their files can be compared as they are.
set -euo pipefail
source=$1 prefix=$2 jobs=$3
shift 3
work=$prefix.work
rm -rf "$work" "$prefix"
mkdir -p "$work"
half=$(((jobs + 1) / 2))

build() {
  local dir=$work/$1
  { cmake -S "$source" -B "$dir/build" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
    cmake --build "$dir/build" -j "$half" &&
    DESTDIR=$dir/stage cmake --install "$dir/build"; } >"$dir.log" 2>&1 || {
    tail -n 40 "$dir.log"
    return 1
  }
}

build first "$@" &
first=$!
build second "$@" &
second=$!
status=0
wait "$first" || status=1
wait "$second" || status=1
[ "$status" -eq 0 ] || exit 1

if ! diff -r "$work/first/stage" "$work/second/stage"; then
  echo "SDL2 differs between two builds of the same source in two folders"
  exit 1
fi
mkdir -p "$(dirname "$prefix")"
mv "$work/first/stage$prefix" "$prefix"
rm -rf "$work"
