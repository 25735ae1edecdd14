#!/usr/bin/env bash
# Compares the files in a package (a .deb or a .zip) with a list, one path a
# line; folders are left out of both:
#
#   packaging/check-files.sh PACKAGE EXPECTED_LIST
set -euo pipefail
case $1 in
  *.deb) got=$(dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }') ;;
  *.zip) got=$(unzip -Z1 "$1" | grep -v '/$') ;;
  *) echo "not a package this knows: $1"; exit 1 ;;
esac
got=$(echo "$got" | LC_ALL=C sort)
want=$(grep -v '^#' "$2" | LC_ALL=C sort)
if [ "$got" != "$want" ]; then
  echo "the package's files differ from $2 (- expected, + in the package):"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
fi
# The Julia language's own names, which the viewer's must never shadow.
if echo "$got" | grep -E '(^|/)bin/julia$|/julia\.desktop$|/julia\.exe$'; then
  echo "the package has the Julia language's file names"
  exit 1
fi
echo "$got"
echo "$(echo "$got" | wc -l) files, as expected"
