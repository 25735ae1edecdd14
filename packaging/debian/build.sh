#!/usr/bin/env bash
# Makes the Debian source package and, from it, the amd64 and arm64 binary
# packages, each built by sbuild in a clean Debian 12 root, into FOLDER
# (emptied first):
#
#   packaging/debian/build.sh FOLDER
#
# The source package holds the project as git has it: the last commit with
# the changes to its files, staged or not, and new files once staged; no
# build folder, nothing git does not track. FOLDER then holds julia-viewer_<version>.dsc and its
# tarball with their _source.changes, and for each architecture the .deb, its
# -dbgsym twin, the .changes, the .buildinfo and sbuild's log (.build).
# arm64 is cross-built, and its tests run under qemu-aarch64-static.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
out=$(realpath -m "$1")
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
name=julia-viewer_$version
tarball=$(bash "$source_dir/packaging/debian/chroot.sh" buildd)

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$(git -C "$source_dir" stash create)
git -C "$source_dir" archive --prefix="julia-viewer-$version/" \
  "${tree:-HEAD}" | tar -x -C "$work"
(cd "$work/julia-viewer-$version" &&
  dpkg-buildpackage --build=source --no-sign --no-check-builddeps \
    >"$work/source.log" 2>&1) || {
  cat "$work/source.log"
  exit 1
}
mv "$work/$name".* "$work/${name}_source".* "$out/"

# sbuild would skip a cross build's tests unless told to run them.
build() {
  local arch=$1
  shift
  DEB_BUILD_OPTIONS="parallel=$(nproc)" sbuild --chroot-mode=unshare \
    --chroot="$tarball" --dist=bookworm --no-source --nolog \
    --no-run-lintian --no-run-piuparts --no-run-autopkgtest "$@" \
    "$name.dsc" >"${name}_$arch.build" 2>&1 || {
    tail -n 80 "${name}_$arch.build"
    echo "sbuild failed for $arch: $out/${name}_$arch.build"
    return 1
  }
}
cd "$out"
start=$SECONDS
build amd64 --arch=amd64 &
amd64=$!
build arm64 --build=amd64 --host=arm64 --profiles=cross &
arm64=$!
status=0
wait $amd64 || status=1
wait $arm64 || status=1
[ $status = 0 ] || exit 1
echo "sbuild, amd64 and arm64 side by side: $((SECONDS - start)) s"
ls -l "$out"
