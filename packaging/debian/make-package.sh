#!/usr/bin/env bash
# Builds the Debian package in build folder $1 with cpack and unpacks it into
# $1/package-root, where the package tests look at what it installs.
set -euo pipefail
build=$1
cd "$build"
rm -rf package-root ./*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
deb=$(ls ./*.deb)
echo "made $deb"
dpkg-deb -I "$deb"
dpkg-deb -x "$deb" package-root
