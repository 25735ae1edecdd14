#!/usr/bin/env bash
# Builds the Debian package a second time from the same sources, in another
# build folder, later, under another umask (077, which CPack would let into the
# folders and the ar headers) and time zone, and compares it
# byte for byte with the first:
#
#   packaging/reproduce-package.sh SOURCE_DIR FIRST.deb FOLDER
#
# Nothing is set by hand: the package's dates come from the last commit
# (cmake/package_date.cmake) and the compiler maps the folders away
# (cmake/hardening.cmake). On a difference, diffoscope shows what differs.
set -euo pipefail
source_dir=$1
first=$(realpath "$2")
build=$3

rm -rf "$build"
umask 0077
export TZ=Pacific/Kiritimati
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DJULIA_BENCHMARKS=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" >"$build.build.log" 2>&1 ||
  { cat "$build.build.log"; exit 1; }
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
second=$(ls "$build"/*.deb)

sha256sum "$first" "$second"
if ! cmp "$first" "$second"; then
  if command -v diffoscope >/dev/null; then
    diffoscope "$first" "$second" || true
  fi
  exit 1
fi
echo "the two packages are the same, byte for byte"
