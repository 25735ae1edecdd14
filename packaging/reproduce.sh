#!/usr/bin/env bash
# Builds a package a second time from the same commit and compares it byte for
# byte with the first:
#
#   packaging/reproduce.sh SOURCE_DIR FIRST_PACKAGE FOLDER [CMAKE_OPTION...]
#
# FIRST_PACKAGE is a file CPack made at the top of a build folder, or a
# folder the build itself makes there (the browser build's site/), compared
# file by file.
#
# The second build differs from the first wherever a build may: another
# folder, later, another umask (077, which CPack would let into file modes)
# and another time zone. Its sources and its build folder are both seen
# through disorderfs, which lists every folder's entries in a new random
# order, so anything that follows the order the file system lists files in
# (a glob, an archiver walking a folder) shows as a difference in bytes.
# Nothing is set by hand: dates come from the last commit
# (cmake/package_date.cmake) and the compilers map the folders away. On a
# difference, diffoscope shows what differs.
set -euo pipefail
source_dir=$(realpath "$1")
first=$(realpath "$2")
folder=$3
shift 3

unmount() {
  local view
  for view in "$folder/source" "$folder/build"; do
    mountpoint -q "$view" && fusermount -u "$view"
  done
  return 0
}
unmount 2>/dev/null || true
rm -rf "$folder"
mkdir -p "$folder/source" "$folder/build" "$folder/build-store"
trap unmount EXIT
disorderfs --quiet --shuffle-dirents=yes "$source_dir" "$folder/source"
disorderfs --quiet --shuffle-dirents=yes "$folder/build-store" "$folder/build"

umask 0077
export TZ=Pacific/Kiritimati
log=$folder/build.log
{
  cmake -S "$folder/source" -B "$folder/build" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DJULIA_BENCHMARKS=OFF "$@" &&
    cmake --build "$folder/build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" &&
    { [ -d "$first" ] || (cd "$folder/build" && cpack); }
} >"$log" 2>&1 || {
  tail -n 60 "$log"
  exit 1
}
second=$folder/build/$(basename "$first")

if [ -d "$first" ]; then
  (cd "$first" && find . -type f | LC_ALL=C sort | xargs sha256sum)
  compare=(diff -r)
else
  sha256sum "$first" "$second"
  compare=(cmp)
fi
if ! "${compare[@]}" "$first" "$second"; then
  if command -v diffoscope >/dev/null; then
    diffoscope "$first" "$second" | head -n 200 || true
  fi
  exit 1
fi
echo "the two builds are the same, byte for byte"
