#!/usr/bin/env bash
# Builds a package a second time from the same commit and compares it byte for
# byte with the first:
#
#   packaging/reproduce.sh SOURCE_DIR FIRST FOLDER [CMAKE_OPTION...]
#
# FIRST names what the first build made at the top of its build folder: a
# package cpack made, or several that one cpack run makes, separated by
# colons (the Windows zip and installer), or a folder the build itself makes
# (the browser build's site/), compared file by file. Each is compared with
# its namesake in the second build.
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
IFS=: read -r -a firsts <<<"$2"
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

# Packages come from cpack; a folder comes from the build alone.
pack=false
for first in "${firsts[@]}"; do
  [ -d "$first" ] || pack=true
done

umask 0077
export TZ=Pacific/Kiritimati
log=$folder/build.log
{
  cmake -S "$folder/source" -B "$folder/build" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DJULIA_BENCHMARKS=OFF "$@" &&
    cmake --build "$folder/build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" &&
    { ! $pack || (cd "$folder/build" && cpack); }
} >"$log" 2>&1 || {
  tail -n 60 "$log"
  exit 1
}

status=0
for first in "${firsts[@]}"; do
  first=$(realpath "$first")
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
    status=1
  fi
done
if [ "$status" = 0 ]; then
  echo "the two builds are the same, byte for byte"
fi
exit "$status"
