#!/usr/bin/env bash
# Builds the source package in FOLDER again on this machine, with
# dpkg-buildpackage as a developer would, for ARCH (arm64 cross-built), in
# WORK (emptied first), and compares its binary packages byte for byte with
# the clean root's in FOLDER:
#
#   packaging/debian/same-as-host.sh FOLDER ARCH WORK
#
# The clean build ran the tests; this one leaves them out, so the packages
# must not depend on the tests either.
set -euo pipefail
out=$(realpath "$1")
arch=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
dpkg-source -x "$out"/*.dsc source >/dev/null
options=(--build=any --no-sign --build-profiles=nocheck)
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  options+=(--host-arch="$arch" --build-profiles=cross,nocheck)
fi
(cd source && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
  dpkg-buildpackage "${options[@]}") >build.log 2>&1 || {
  tail -n 60 build.log
  exit 1
}
status=0
for deb in ./*_"$arch".deb; do
  sha256sum "$out/${deb#./}" "$deb"
  if ! cmp "$out/${deb#./}" "$deb"; then
    diffoscope "$out/${deb#./}" "$deb" | head -n 200 || true
    status=1
  fi
done
[ "$status" = 0 ] && echo "the clean root's and this machine's $arch packages are the same bytes"
exit "$status"
