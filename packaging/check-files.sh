#!/usr/bin/env bash
# Compares the files in the package $1 with the list in $2, one path a line;
# folders are left out of both.
set -euo pipefail
got=$(dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' |
  sort)
want=$(grep -v '^#' "$2" | sort)
if [ "$got" != "$want" ]; then
  echo "the package's files differ from $2 (- expected, + in the package):"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
fi
# The Julia language's own names, which the viewer's must never shadow.
if echo "$got" | grep -E '^usr/bin/julia$|/julia\.desktop$'; then
  echo "the package has the Julia language's file names"
  exit 1
fi
echo "$got"
echo "$(echo "$got" | wc -l) files, as expected"
